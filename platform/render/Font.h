#pragma once
// The UI font: found on disk at run time, read through FreeType, rasterised once into a
// signed-distance atlas so text stays sharp at any size and can take an outline for free in the
// shader. The glyphs an atlas holds are the caller's choice (the game's labels by default).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/Types.h"

namespace bb::render {

inline constexpr const char* kFontEnvVar = "BB_FONT";
// A font file is read whole into memory; past this it is refused (large CJK collections are ~20 MB).
inline constexpr std::size_t kMaxFontBytes = std::size_t(64) << 20;
// A cached atlas is read whole too; past this it is ignored and baked afresh.
inline constexpr std::size_t kMaxAtlasCacheBytes = std::size_t(80) << 20;

// The codepoints the game's labels use: printable ASCII, Latin-1, the Turkish letters and the
// bullet and ellipsis.
std::u32string defaultGlyphs();

// The fonts to try, best first: fontconfig's DejaVu Sans Bold, its bold sans serif, then the places
// DejaVu is installed on common distributions.
std::vector<std::string> defaultFontPaths();

struct FontLookup {
  std::string path;     // the first candidate that is a non-empty regular file, empty when none
  std::string error;    // names every place looked at when none was found
  std::string warning;  // $BB_FONT was set but passed over: what was wrong with it
};

// Looks at `envValue` (the value of $BB_FONT, null when unset) first, then `candidates` in order.
// Looking never blocks (a named pipe is passed over, not opened for reading).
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

  // Reads a font file (a regular file of at most kMaxFontBytes, TrueType, OpenType or any format
  // FreeType reads) and bakes the atlas of defaultGlyphs() and `extras.glyphs`, those the file lacks
  // drawn from `extras.fallback`. On failure returns false with a message that names the file. With a
  // cache folder the baked atlas is kept there, keyed by the font file (path, size, time), the
  // glyphs, the fallback and the bake settings, and read back instead of baking next time; a cache
  // that cannot be read (anything but a regular file, too large, torn) is reported in one line and
  // baked afresh, and one that cannot be written only costs the bake next time.
  bool load(const std::string& path, std::string& error, const std::filesystem::path& cacheDir = {},
            const FontExtras& extras = {});
  // load() in steps, where nothing can bake beside the game: the atlas holds `first` (the glyphs
  // of the first screen) once this returns, and bakeFor() bakes the rest a slice at a time.
  bool start(const std::string& path, std::string& error, const std::filesystem::path& cacheDir,
             const FontExtras& extras, std::u32string_view first);
  // Bakes for about `seconds` (at least one glyph); true when the atlas changed, packed again with
  // all it holds so far (the texture wants uploading). Does nothing once the atlas is whole.
  bool bakeFor(double seconds);
  bool baking() const { return bake_ != nullptr; }
  // The atlas of exactly `glyphs` from the font file's bytes (`name` for messages); no cache.
  bool loadBytes(std::string bytes, const std::string& name, std::string& error, std::u32string_view glyphs);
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
  bool open(std::string bytes, const std::string& name, std::string& error);
  bool openFallback(std::span<const unsigned char> bytes);
  bool bake(std::u32string_view glyphs, const std::string& name, std::string& error);
  struct Bake;
  void beginBake(std::u32string glyphs, std::string name);
  // Bakes the next glyph of the bake in progress; false when none is left.
  bool bakeNext();
  // Lays the fields baked so far out in the atlas; false (with `error`) when they do not fit.
  bool pack(std::string& error);
  void finishBake();  // the whole atlas kept in the cache; the bake's state let go
  // `reported`: what was at the cache's name was said to be unusable (so a failed write says nothing more).
  bool readCache(const std::filesystem::path& file, bool& reported);
  void writeCache(const std::filesystem::path& file, bool quiet) const;

  struct Impl;
  Impl* impl_ = nullptr;  // FreeType's face and the font file it reads, kept for kerning
  std::unordered_map<char32_t, Glyph> glyphs_;
  std::vector<std::uint8_t> pixels_;
  int width_ = 0, height_ = 0;
  float bakeSize_ = 64.0f;
  float scale_ = 1.0f;  // font units to baked pixels
  float ascent_ = 0.0f, capHeight_ = 0.0f;
  float distanceScale_ = 1.0f;
  std::string cacheKey_;
  std::unique_ptr<Bake> bake_;  // a bake in steps under way
};

}  // namespace bb::render
