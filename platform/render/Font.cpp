// Each glyph's distance field comes from stb_truetype at a fixed bake size with a padding band
// around the outline; the fields are packed into one 8-bit atlas row by row (shelf packing,
// tallest first so rows waste little). Layout walks the codepoints with advances and kerning.
#include "platform/render/Font.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

namespace bb::render {

#ifndef __EMSCRIPTEN__
namespace {
// The file fontconfig picks for `pattern`, when it is one stb_truetype reads and, with `family`
// set, of that family (fontconfig substitutes rather than fails).
std::string fontconfigMatch(FcConfig* config, const char* pattern, const char* family) {
  std::string path;
  FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!want) {
    return path;
  }
  FcConfigSubstitute(config, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result = FcResultNoMatch;
  if (FcPattern* got = FcFontMatch(config, want, &result)) {
    FcChar8 *file = nullptr, *format = nullptr, *fam = nullptr;
    const bool outline = FcPatternGetString(got, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
                         (std::string_view(reinterpret_cast<char*>(format)) == "TrueType" ||
                          std::string_view(reinterpret_cast<char*>(format)) == "CFF");
    const bool familyOk = !family || (FcPatternGetString(got, FC_FAMILY, 0, &fam) == FcResultMatch &&
                                      std::string_view(reinterpret_cast<char*>(fam)) == family);
    if (outline && familyOk && FcPatternGetString(got, FC_FILE, 0, &file) == FcResultMatch) {
      path = reinterpret_cast<char*>(file);
    }
    FcPatternDestroy(got);
  }
  FcPatternDestroy(want);
  return path;
}
}  // namespace
#endif

std::vector<std::string> defaultFontPaths() {
  std::vector<std::string> paths;
  auto add = [&](std::string p) {
    if (!p.empty() && std::find(paths.begin(), paths.end(), p) == paths.end()) {
      paths.push_back(std::move(p));
    }
  };
#ifndef __EMSCRIPTEN__
  // DejaVu Sans Bold when fontconfig knows it, else whatever bold sans serif it offers.
  if (FcConfig* config = FcInitLoadConfigAndFonts()) {
    add(fontconfigMatch(config, "DejaVu Sans:bold", "DejaVu Sans"));
    add(fontconfigMatch(config, "sans-serif:bold", nullptr));
    FcConfigDestroy(config);
  }
#endif
  // Where DejaVu lives on common distributions, for a system whose fontconfig is broken; the web
  // build carries the font at the first of these.
  for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                        "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf", "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf"}) {
    add(p);
  }
  return paths;
}

namespace {
bool readable(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return f.good() && f.peek() != std::ifstream::traits_type::eof();
}
}  // namespace

FontLookup findFont(const char* envValue, std::span<const std::string> candidates) {
  FontLookup r;
  std::string looked;
  if (envValue && *envValue) {
    if (readable(envValue)) {
      r.path = envValue;
      return r;
    }
    looked.append("  $").append(kFontEnvVar).append(" = ").append(envValue).append(" (not readable)\n");
  } else {
    looked.append("  $").append(kFontEnvVar).append(" (unset)\n");
  }
  for (const std::string& c : candidates) {
    if (readable(c)) {
      r.path = c;
      return r;
    }
    looked += "  " + c + "\n";
  }
  r.error =
      "no UI font was found (DejaVu Sans Bold preferred, any sans serif font fontconfig knows will do); "
      "looked at:\n" +
      looked + "install the package fonts-dejavu-core, or point $" + kFontEnvVar + " at a .ttf or .otf file";
  return r;
}

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = len > 0 && i + static_cast<std::size_t>(len) <= n;
    for (int k = 1; ok && k < len; ++k) {
      ok = (s[i + k] & 0xC0) == 0x80;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) {
      ok = false;
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

struct FontAtlas::Impl {
  std::vector<unsigned char> file;
  stbtt_fontinfo info{};
};

FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() { delete impl_; }
FontAtlas::FontAtlas(FontAtlas&& o) noexcept { *this = std::move(o); }
FontAtlas& FontAtlas::operator=(FontAtlas&& o) noexcept {
  if (this != &o) {
    delete impl_;
    impl_ = std::exchange(o.impl_, nullptr);
    glyphs_ = std::move(o.glyphs_);
    pixels_ = std::move(o.pixels_);
    width_ = o.width_;
    height_ = o.height_;
    bakeSize_ = o.bakeSize_;
    cacheKey_ = std::move(o.cacheKey_);
    scale_ = o.scale_;
    ascent_ = o.ascent_;
    capHeight_ = o.capHeight_;
    distanceScale_ = o.distanceScale_;
  }
  return *this;
}

namespace {
// Bump when the bake or the file layout changes, so old caches are ignored.
constexpr const char* kCacheFormat = "bb-font-atlas 2";

// What the baked atlas depends on: the font file as it is now and the bake settings.
std::string cacheKey(const std::string& path, float bakeSize) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // libc++'s file clock (the web build's) counts in a 128-bit integer, which to_string does not take.
  const auto time = static_cast<long long>(std::filesystem::last_write_time(path, ec).time_since_epoch().count());
  std::string key(kCacheFormat);
  key.append("\n").append(std::filesystem::absolute(path, ec).string()).append("\n").append(std::to_string(size));
  key.append(" ").append(std::to_string(time)).append(" ").append(std::to_string(bakeSize));
  return key;
}

template <class T>
void put(std::string& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof(T));
}
template <class T>
bool take(const std::string& in, std::size_t& at, T& v) {
  if (in.size() - at < sizeof(T)) {
    return false;
  }
  std::memcpy(&v, in.data() + at, sizeof(T));
  at += sizeof(T);
  return true;
}
}  // namespace

bool FontAtlas::readCache(const std::filesystem::path& file) {
  std::ifstream f(file, std::ios::binary);
  if (!f) {
    return false;
  }
  const std::string in((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::size_t at = 0;
  std::uint32_t keyLen = 0;
  if (!take(in, at, keyLen) || keyLen > in.size() - at) {
    return false;
  }
  const std::string key = in.substr(at, keyLen);
  at += keyLen;
  if (key != cacheKey_) {
    return false;
  }
  float distanceScale = 0, capHeight = 0;
  std::int32_t w = 0, h = 0;
  std::uint32_t count = 0;
  if (!take(in, at, distanceScale) || !take(in, at, capHeight) || !take(in, at, w) || !take(in, at, h) ||
      !take(in, at, count) || w <= 0 || h <= 0 || w > 8192 || h > 8192 || count > 4096) {
    return false;
  }
  std::unordered_map<char32_t, Glyph> glyphs;
  for (std::uint32_t i = 0; i < count; ++i) {
    char32_t c = 0;
    Glyph g;
    if (!take(in, at, c) || !take(in, at, g)) {
      return false;
    }
    glyphs[c] = g;
  }
  if (in.size() - at != std::size_t(w) * std::size_t(h)) {
    return false;
  }
  pixels_.assign(in.begin() + std::ptrdiff_t(at), in.end());
  glyphs_ = std::move(glyphs);
  width_ = w;
  height_ = h;
  distanceScale_ = distanceScale;
  capHeight_ = capHeight;
  return true;
}

void FontAtlas::writeCache(const std::filesystem::path& file) const {
  std::string out;
  put(out, std::uint32_t(cacheKey_.size()));
  out += cacheKey_;
  put(out, distanceScale_);
  put(out, capHeight_);
  put(out, std::int32_t(width_));
  put(out, std::int32_t(height_));
  put(out, std::uint32_t(glyphs_.size()));
  for (const auto& [c, g] : glyphs_) {
    put(out, c);
    put(out, g);
  }
  out.append(reinterpret_cast<const char*>(pixels_.data()), pixels_.size());
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // Whole or not at all: a reader never sees half a cache.
  std::filesystem::path tmp = file;
  tmp += ".tmp" + std::to_string(::getpid());
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f.write(out.data(), std::streamsize(out.size()))) {
      f.close();
      std::filesystem::remove(tmp, ec);
      return;
    }
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return;
  }
  // Atlases of fonts since changed or replaced are of no more use.
  for (const auto& e : std::filesystem::directory_iterator(file.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (e.path() != file && name.rfind("font-", 0) == 0 && e.path().extension() == ".atlas") {
      std::filesystem::remove(e.path(), ec);
    }
  }
}

bool FontAtlas::load(const std::string& path, std::string& error, const std::filesystem::path& cacheDir,
                     const FontExtras& extras) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot open the font file " + path;
    return false;
  }
  auto impl = std::make_unique<Impl>();
  impl->file.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  const int offset = stbtt_GetFontOffsetForIndex(impl->file.data(), 0);
  if (impl->file.size() < 12 || offset < 0 || !stbtt_InitFont(&impl->info, impl->file.data(), offset)) {
    error = "the font file " + path + " is not a TrueType font";
    return false;
  }
  const stbtt_fontinfo& info = impl->info;
  scale_ = stbtt_ScaleForPixelHeight(&info, bakeSize_);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  ascent_ = static_cast<float>(asc) * scale_;

  std::filesystem::path cacheFile;
  if (!cacheDir.empty()) {
    cacheKey_ = cacheKey(path, bakeSize_);
    cacheKey_ += "\n" + std::to_string(std::hash<std::u32string>{}(extras.glyphs)) + " " +
                 std::to_string(std::hash<std::string_view>{}(
                     std::string_view(reinterpret_cast<const char*>(extras.fallback.data()), extras.fallback.size())));
    char name[32];
    std::snprintf(name, sizeof name, "font-%016zx.atlas", std::hash<std::string>{}(cacheKey_));
    cacheFile = cacheDir / name;
    if (readCache(cacheFile)) {
      delete impl_;
      impl_ = impl.release();
      return true;
    }
  }

  // The distance range, and so the widest outline text can take: a quarter of the text's height,
  // room for the UI's outlines (up to an eighth) plus the anti-aliasing margin on a small window.
  constexpr int kPad = 16;
  constexpr unsigned char kEdge = 128;
  distanceScale_ = static_cast<float>(kEdge) / kPad;

  std::vector<char32_t> wanted;
  for (char32_t c = 32; c < 127; ++c) {
    wanted.push_back(c);
  }
  for (char32_t c = 160; c < 256; ++c) {
    wanted.push_back(c);
  }
  for (char32_t c : {0x011Eu, 0x011Fu, 0x0130u, 0x0131u, 0x015Eu, 0x015Fu, 0x2022u, 0x2026u}) {
    wanted.push_back(c);
  }
  wanted.insert(wanted.end(), extras.glyphs.begin(), extras.glyphs.end());
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  // The fallback draws what the main font lacks, scaled to the same height from the same baseline.
  stbtt_fontinfo fallback{};
  bool haveFallback = false;
  if (!extras.fallback.empty()) {
    const int at = stbtt_GetFontOffsetForIndex(extras.fallback.data(), 0);
    haveFallback = at >= 0 && stbtt_InitFont(&fallback, extras.fallback.data(), at) != 0;
  }
  const float fallbackScale = haveFallback ? stbtt_ScaleForPixelHeight(&fallback, bakeSize_) : 0.0f;

  struct Baked {
    char32_t c;
    unsigned char* bitmap;
    int w, h, xoff, yoff;
  };
  std::vector<Baked> baked;
  glyphs_.clear();
  for (char32_t c : wanted) {
    const stbtt_fontinfo* from = &info;
    float scale = scale_;
    int index = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
    if (index == 0 && haveFallback) {
      if (const int other = stbtt_FindGlyphIndex(&fallback, static_cast<int>(c)); other != 0) {
        from = &fallback;
        scale = fallbackScale;
        index = other;
      }
    }
    if (index == 0 && c != '?') {
      continue;
    }
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(from, index, &adv, &lsb);
    Glyph g;
    g.advance = static_cast<float>(adv) * scale;
    Baked b{c, nullptr, 0, 0, 0, 0};
    b.bitmap = stbtt_GetGlyphSDF(from, scale, index, kPad, kEdge, distanceScale_, &b.w, &b.h, &b.xoff, &b.yoff);
    glyphs_[c] = g;
    if (b.bitmap) {
      baked.push_back(b);
    }
  }
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (stbtt_GetCodepointBox(&info, 'H', &x0, &y0, &x1, &y1)) {
    capHeight_ = static_cast<float>(y1) * scale_;
  }

  // Shelf packing into a fixed width; the height grows to what the rows need.
  std::sort(baked.begin(), baked.end(), [](const Baked& a, const Baked& b) { return a.h > b.h; });
  width_ = 1024;
  int x = 1, y = 1, rowHeight = 0;
  std::vector<std::array<int, 2>> at(baked.size());
  for (std::size_t i = 0; i < baked.size(); ++i) {
    if (x + baked[i].w + 1 > width_) {
      x = 1;
      y += rowHeight + 1;
      rowHeight = 0;
    }
    at[i] = {x, y};
    x += baked[i].w + 1;
    rowHeight = std::max(rowHeight, baked[i].h);
  }
  height_ = 1;
  while (height_ < y + rowHeight + 1) {
    height_ *= 2;
  }
  pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
  for (std::size_t i = 0; i < baked.size(); ++i) {
    const Baked& b = baked[i];
    for (int r = 0; r < b.h; ++r) {
      // NOLINTNEXTLINE(bugprone-implicit-widening-of-multiplication-result): sizes far below int range
      std::copy_n(b.bitmap + r * b.w, b.w, pixels_.begin() + (at[i][1] + r) * width_ + at[i][0]);
    }
    Glyph& g = glyphs_[b.c];
    g.size = Vec2(static_cast<float>(b.w), static_cast<float>(b.h));
    g.offset = Vec2(static_cast<float>(b.xoff), -static_cast<float>(b.yoff + b.h));
    g.uv = Vec4(static_cast<float>(at[i][0]) / width_, static_cast<float>(at[i][1]) / height_,
                static_cast<float>(at[i][0] + b.w) / width_, static_cast<float>(at[i][1] + b.h) / height_);
    stbtt_FreeSDF(b.bitmap, nullptr);
  }
  if (!cacheFile.empty()) {
    writeCache(cacheFile);
  }
  delete impl_;
  impl_ = impl.release();
  return true;
}

const Glyph& FontAtlas::glyph(char32_t c) const {
  static const Glyph kNone{};
  auto it = glyphs_.find(c);
  if (it == glyphs_.end()) {
    it = glyphs_.find(U'?');
  }
  return it == glyphs_.end() ? kNone : it->second;
}

float FontAtlas::kern(char32_t a, char32_t b) const {
  if (!impl_) {
    return 0.0f;
  }
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b))) *
         scale_;
}

std::vector<PlacedGlyph> FontAtlas::layout(std::u32string_view text, float size) const {
  std::vector<PlacedGlyph> out;
  const float k = size / bakeSize_;
  float pen = 0.0f;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = has(text[i]) ? text[i] : U'?';
    const Glyph& g = glyph(c);
    if (g.size.x > 0.0f) {
      const Vec2 min = Vec2(pen, 0.0f) + g.offset * k;
      out.push_back({min, min + g.size * k, g.uv});
    }
    pen += g.advance * k;
    if (i + 1 < text.size()) {
      pen += kern(c, has(text[i + 1]) ? text[i + 1] : U'?') * k;
    }
  }
  return out;
}

float FontAtlas::measure(std::u32string_view text, float size) const {
  const float k = size / bakeSize_;
  float pen = 0.0f;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = has(text[i]) ? text[i] : U'?';
    pen += glyph(c).advance * k;
    if (i + 1 < text.size()) {
      pen += kern(c, has(text[i + 1]) ? text[i + 1] : U'?') * k;
    }
  }
  return pen;
}

}  // namespace bb::render
