/*
 * Decodes the PNG bytes linked into the binary and lends the pixels to SDL through a temporary
 * surface. The stb_image implementation is compiled here, static and for PNG alone.
 */
#include "app/WindowIcon.h"

#include <SDL.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPng_size;

namespace bb {

std::vector<std::uint8_t> windowIconPixels(int& width, int& height) {
  int channels = 0;
  // The last argument forces four channels whatever the PNG holds, which the size below relies on.
  unsigned char* px = stbi_load_from_memory(kWindowIconPng, int(kWindowIconPng_size), &width, &height, &channels, 4);
  if (!px) {
    return {};
  }
  std::vector<std::uint8_t> out(px, px + std::size_t(width) * std::size_t(height) * 4);
  stbi_image_free(px);
  return out;
}

bool setWindowIcon(SDL_Window* window) {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px = windowIconPixels(w, h);
  if (px.empty()) {
    return false;
  }
  // The surface borrows px, so px must outlive it.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    return false;
  }
  SDL_SetWindowIcon(window, s);  // SDL copies the pixels
  SDL_FreeSurface(s);
  return true;
}

}  // namespace bb
