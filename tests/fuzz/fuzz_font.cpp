// Any bytes as the UI font: loading either fails with a message naming the file or gives an atlas
// whose glyphs all lie inside it; it never crashes, hangs or takes unbounded memory. A few glyphs
// of several kinds (letters, a descender, a digit, the fallback) keep each run quick.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/render/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bb::render::FontAtlas atlas;
  std::string error;
  const std::string name = "fuzz.ttf";
  if (!atlas.loadBytes(std::string(reinterpret_cast<const char*>(data), size), name, error, U"AHgj0?\u015F")) {
    if (error.find(name) == std::string::npos) __builtin_trap();
    return 0;
  }
  if (atlas.pixels().size() != std::size_t(atlas.width()) * std::size_t(atlas.height())) __builtin_trap();
  for (const char32_t c : std::u32string(U"AHgj0?\u015F")) {
    const bb::render::Glyph& g = atlas.glyph(c);
    if (!(g.uv.x >= 0.0f && g.uv.z <= 1.0f && g.uv.y >= 0.0f && g.uv.w <= 1.0f)) __builtin_trap();
  }
  (void)atlas.measure(U"AVgj", 64.0f);
  return 0;
}
