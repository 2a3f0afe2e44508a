/*
 * Copies images row by row and encodes them as PNG files through stb_image_write, whose
 * implementation is compiled privately into this translation unit. The two functions are
 * independent, so an image stored bottom up has to be flipped before it is written.
 */
#include "platform/render/Png.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace bb::render {

std::vector<std::uint8_t> flipRows(const std::vector<std::uint8_t>& pixels, int width, int height, int channels) {
  const auto row = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
  std::vector<std::uint8_t> out(pixels.size());
  // A buffer too short for the given size comes back zero-filled at its own length instead of
  // being read past its end.
  if (row == 0 || pixels.size() < row * static_cast<std::size_t>(height)) {
    return out;
  }
  for (int y = 0; y < height; ++y) {
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row * y), row,
                out.begin() + static_cast<std::ptrdiff_t>(row * (height - 1 - y)));
  }
  return out;
}

bool writePng(const std::string& path, const std::vector<std::uint8_t>& pixels, int width, int height, int channels,
              std::string& error) {
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height * channels) {
    error = "no image to write to " + path;
    return false;
  }
  // Cleared first so that a message left over from an earlier call is not appended.
  errno = 0;
  if (!stbi_write_png(path.c_str(), width, height, channels, pixels.data(), width * channels)) {
    error = "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : std::string());
    return false;
  }
  return true;
}

}  // namespace bb::render
