#pragma once
// The UI font: found on disk at run time, rasterised once into a signed-distance atlas so text
// stays sharp at any size and can take an outline for free in the shader.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/Types.h"

namespace bb::render {

inline constexpr const char* kFontEnvVar = "BB_FONT";

// The fonts to try, best first: fontconfig's DejaVu Sans Bold, its bold sans serif, then the places
// DejaVu is installed on common distributions.
std::vector<std::string> defaultFontPaths();

struct FontLookup {
  std::string path;   // the first readable candidate, empty when none
  std::string error;  // names every place looked at when none was found
};

// Looks at `envValue` (the value of $BB_FONT, null when unset) first, then `candidates` in order.
FontLookup findFont(const char* envValue, std::span<const std::string> candidates);

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view text);

struct Glyph {
  Vec2 offset{0.0f};  // bottom left of the atlas box from the pen at the baseline, y up, baked pixels
  Vec2 size{0.0f};    // atlas box in baked pixels (0 for a space)
  Vec4 uv{0.0f};      // u0, v0 (top), u1, v1 (bottom)
  float advance = 0.0f;
};

// A glyph placed by layout, in units of the requested text size, pen starting at (0, 0) on the
// baseline, y up.
struct PlacedGlyph {
  Vec2 min, max;
  Vec4 uv;
};

// What a font needs beyond its own Latin set: the further codepoints the texts use, and a font
// (TrueType bytes) that draws those the main font has not.
struct FontExtras {
  std::u32string glyphs;
  std::span<const unsigned char> fallback;
};

class FontAtlas {
 public:
  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;
  FontAtlas(FontAtlas&&) noexcept;
  FontAtlas& operator=(FontAtlas&&) noexcept;

  // Reads a TrueType file and bakes the atlas. On failure returns false with a message. With a
  // cache folder the baked atlas is kept there, keyed by the font file (path, size, time) and the
  // bake settings, and read back instead of baking next time; a cache that cannot be read or
  // written only costs the bake.
  bool load(const std::string& path, std::string& error, const std::filesystem::path& cacheDir = {},
            const FontExtras& extras = {});
  bool loaded() const { return !pixels_.empty(); }

  // Codepoints the atlas lacks draw as '?'.
  const Glyph& glyph(char32_t c) const;
  bool has(char32_t c) const { return glyphs_.count(c) != 0; }

  // `size` is the pixel height from the lowest descender to the highest ascender.
  std::vector<PlacedGlyph> layout(std::u32string_view text, float size) const;
  float measure(std::u32string_view text, float size) const;
  // Height of a capital letter at `size`, for centring a label on a button.
  float capHeight(float size) const { return capHeight_ * size / bakeSize_; }

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // Atlas value change per baked pixel of distance from the glyph edge (the edge reads 128).
  float distanceScale() const { return distanceScale_; }
  float bakeSize() const { return bakeSize_; }
  // The widest outline or blur the distance field holds for text of `size`, in the same units.
  float maxOutline(float size) const { return (128.0f / distanceScale_) * size / bakeSize_; }

 private:
  float kern(char32_t a, char32_t b) const;
  bool bake();
  bool readCache(const std::filesystem::path& file);
  void writeCache(const std::filesystem::path& file) const;

  struct Impl;
  Impl* impl_ = nullptr;  // stb_truetype state and the font file, kept for kerning
  std::unordered_map<char32_t, Glyph> glyphs_;
  std::vector<std::uint8_t> pixels_;
  int width_ = 0, height_ = 0;
  float bakeSize_ = 64.0f;
  float scale_ = 1.0f;  // font units to baked pixels
  float ascent_ = 0.0f, capHeight_ = 0.0f;
  float distanceScale_ = 1.0f;
  std::string cacheKey_;
};

}  // namespace bb::render
