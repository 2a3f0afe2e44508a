// FreeType reads the font file (held whole in memory, read bounded) and gives each glyph's outline
// at the bake size; the outline, flattened into segments, gives the glyph's signed distance field
// with a padding band around it (distances splatted segment by segment, the sign by the non-zero
// rule along each row). The fields are packed into one 8-bit atlas row by row (shelf packing,
// tallest first so rows waste little). Layout walks the codepoints with advances and kerning.
#include "platform/render/Font.h"

#include <ft2build.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "platform/Printable.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

namespace bb::render {

#ifndef __EMSCRIPTEN__
namespace {
// The file fontconfig picks for `pattern`, when it is an outline font and, with `family`
// set, of that family (fontconfig substitutes rather than fails).
std::string fontconfigMatch(FcConfig* config, const char* pattern, const char* family) {
  std::string path;
  FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!want) {
    return path;
  }
  // FcFontMatch expects both substitutions to have run on the pattern; they apply the user's
  // configured aliases and fill in the defaults that matching compares.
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
      // The strings FcPatternGetString hands out belong to `got`, so the path is copied here,
      // before the pattern is destroyed.
      path = reinterpret_cast<char*>(file);
    }
    FcPatternDestroy(got);
  }
  FcPatternDestroy(want);
  return path;
}
}  // namespace
#endif

// The order is the order of preference, since findFont takes the first readable entry. A path is
// added once, so the two fontconfig queries may resolve to the same file without it being tried
// and listed twice.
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
// A non-empty regular file we may read, judged without opening it: a named pipe must not block
// the start. `why` says what is wrong with it otherwise.
bool usableFontFile(const std::string& path, std::string& why) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    why = std::string("is ") + fileKind(st.st_mode) + ", not a font file";
  } else if (st.st_size == 0) {
    why = "is empty";
  } else if (std::uint64_t(st.st_size) > kMaxFontBytes) {
    why = "is larger than " + sizeText(kMaxFontBytes);
  } else if (::access(path.c_str(), R_OK) != 0) {
    why = std::strerror(errno);
  } else {
    return true;
  }
  return false;
}
}  // namespace

FontLookup findFont(const char* envValue, std::span<const std::string> candidates) {
  FontLookup r;
  std::string looked, why;
  if (envValue && *envValue) {
    if (usableFontFile(envValue, why)) {
      r.path = envValue;
      return r;
    }
    r.warning = "$" + std::string(kFontEnvVar) + " = " + printable(envValue) + " " + why + "; using the default font";
    looked.append("  $").append(kFontEnvVar).append(" = ").append(printable(envValue)).append(" (" + why + ")\n");
  } else {
    looked.append("  $").append(kFontEnvVar).append(" (unset)\n");
  }
  for (const std::string& c : candidates) {
    if (usableFontFile(c, why)) {
      r.path = c;
      return r;
    }
    looked += "  " + printable(c) + "\n";
  }
  r.warning.clear();
  r.error =
      "no UI font was found (DejaVu Sans Bold preferred, any sans serif font fontconfig knows will do); "
      "looked at:\n" +
      looked + "install the package fonts-dejavu-core, or point $" + kFontEnvVar + " at a .ttf or .otf file";
  return r;
}

// Decoding does not fail: each byte that cannot start a well-formed sequence becomes U+FFFD. For
// example E2 82 AC has length 3 and builds 0x2, then 0x82, then 0x20AC, the euro sign.
std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    // The lead byte's high bits give the length. Stray continuation bytes (80 to BF) and bytes
    // from F8 up get 0, which fails the check below.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    // A sequence cut off by the end of the text is rejected before its continuation bytes are
    // read, which keeps s[i + k] in range.
    bool ok = len > 0 && i + static_cast<std::size_t>(len) <= n;
    for (int k = 1; ok && k < len; ++k) {
      ok = (s[i + k] & 0xC0) == 0x80;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by length: C0 80 decodes to 0, below the 0x80 that two bytes must at least
    // encode, so it is refused.
    if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) {
      ok = false;
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so good text after a broken lead survives: E2 41 yields U+FFFD
      // and then 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

std::u32string defaultGlyphs() {
  std::u32string g;
  for (char32_t c = 32; c < 127; ++c) {
    g.push_back(c);
  }
  for (char32_t c = 160; c < 256; ++c) {
    g.push_back(c);
  }
  g += U"\u011E\u011F\u0130\u0131\u015E\u015F\u2022\u2026";
  return g;
}

struct FontAtlas::Impl {
  std::string file;  // FreeType reads the face from these bytes for as long as it lives
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string fallbackFile;
  FT_Face fallback = nullptr;  // draws what the face lacks; null when there is none
  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    if (fallback) {
      FT_Done_Face(fallback);
    }
    if (face) {
      FT_Done_Face(face);
    }
    if (library) {
      FT_Done_FreeType(library);
    }
  }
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
    bake_ = std::move(o.bake_);
  }
  return *this;
}

namespace {

void report(const std::string& what) { std::fprintf(stderr, "bounce-brawl: %s\n", what.c_str()); }

// Bump when the bake or the file layout changes, so old caches are ignored.
constexpr const char* kCacheFormat = "bb-font-atlas 3";
// The distance range, and so the widest outline text can take: a quarter of the text's height,
// room for the UI's outlines (up to an eighth) plus the anti-aliasing margin on a small window.
constexpr int kPad = 16;
constexpr float kEdge = 128.0f;
// A glyph wider or taller than this many bake sizes is a broken outline, not a letter: left out.
constexpr float kMaxGlyphExtent = 4.0f;
// Work a glyph's distance field may take (pixels visited for all its outline's segments); a real
// glyph takes well under a million, a hostile outline of thousands of long segments is left out.
constexpr std::size_t kMaxGlyphWork = std::size_t(8) << 20;
constexpr int kMaxAtlasWidth = 4096, kMaxAtlasHeight = 8192;
constexpr std::size_t kMaxCachedGlyphs = 65536;

// FNV-1a: the same on every build, so a cache key stays put between versions of the library.
std::uint64_t fnv1a(const void* data, std::size_t n) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < n; ++i) {
    h = (h ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
  }
  return h;
}

// What the baked atlas depends on: the font file as it is now, the glyphs and the bake settings.
std::string cacheKey(const std::string& path, float bakeSize, std::u32string_view glyphs) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // libc++'s file clock (the web build's) counts in a 128-bit integer, which to_string does not take.
  const auto time = static_cast<long long>(std::filesystem::last_write_time(path, ec).time_since_epoch().count());
  std::string key(kCacheFormat);
  key.append("\n").append(std::filesystem::absolute(path, ec).string()).append("\n").append(std::to_string(size));
  key.append(" ").append(std::to_string(time)).append(" ").append(std::to_string(bakeSize));
  key.append(" ").append(std::to_string(glyphs.size())).append(" ");
  key.append(std::to_string(fnv1a(glyphs.data(), glyphs.size() * sizeof(char32_t))));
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

// An outline as straight segments, in baked pixels, y up.
struct Segment {
  Vec2 a, b;
};

struct Flattener {
  std::vector<Segment> segments;
  Vec2 pen{0.0f};
  static Vec2 point(const FT_Vector* v) { return Vec2(float(v->x), float(v->y)) / 64.0f; }
  void line(Vec2 to) {
    if (to != pen) {
      segments.push_back({pen, to});
    }
    pen = to;
  }
  // Enough pieces that a curve of a 64 px glyph stays within a tenth of a pixel.
  static int pieces(float length) { return std::clamp(int(std::ceil(std::sqrt(length))), 1, 16); }
};

int moveTo(const FT_Vector* to, void* user) {
  static_cast<Flattener*>(user)->pen = Flattener::point(to);
  return 0;
}
int lineTo(const FT_Vector* to, void* user) {
  static_cast<Flattener*>(user)->line(Flattener::point(to));
  return 0;
}
int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto& f = *static_cast<Flattener*>(user);
  const Vec2 p0 = f.pen, p1 = Flattener::point(control), p2 = Flattener::point(to);
  const int n = Flattener::pieces(glm::distance(p0, p1) + glm::distance(p1, p2));
  for (int i = 1; i <= n; ++i) {
    const float t = float(i) / float(n), u = 1.0f - t;
    f.line(u * u * p0 + 2.0f * u * t * p1 + t * t * p2);
  }
  return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto& f = *static_cast<Flattener*>(user);
  const Vec2 p0 = f.pen, p1 = Flattener::point(c1), p2 = Flattener::point(c2), p3 = Flattener::point(to);
  const int n = Flattener::pieces(glm::distance(p0, p1) + glm::distance(p1, p2) + glm::distance(p2, p3));
  for (int i = 1; i <= n; ++i) {
    const float t = float(i) / float(n), u = 1.0f - t;
    f.line(u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3);
  }
  return 0;
}

// A glyph's signed distance field: inside above the edge value, kEdge / kPad per pixel of distance.
struct Field {
  int x0 = 0, y0 = 0, w = 0, h = 0;  // bottom left in baked pixels, y up; rows stored top first
  std::vector<std::uint8_t> pixels;
};

// The field of the segments, or nothing when the outline is too large or too costly to be a glyph.
std::optional<Field> distanceField(const std::vector<Segment>& segs, float bakeSize) {
  Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const Segment& s : segs) {
    lo = glm::min(lo, glm::min(s.a, s.b));
    hi = glm::max(hi, glm::max(s.a, s.b));
  }
  const float limit = kMaxGlyphExtent * bakeSize;
  if (!(hi.x - lo.x <= limit && hi.y - lo.y <= limit && std::abs(lo.x) <= limit && std::abs(lo.y) <= limit)) {
    return std::nullopt;  // also NaN
  }
  Field f;
  f.x0 = int(std::floor(lo.x)) - kPad;
  f.y0 = int(std::floor(lo.y)) - kPad;
  f.w = int(std::ceil(hi.x)) + kPad - f.x0;
  f.h = int(std::ceil(hi.y)) + kPad - f.y0;
  const float y1 = float(f.y0 + f.h);
  // Nearest distance, splatted segment by segment over the pixels within kPad of it.
  std::vector<float> d2(std::size_t(f.w) * std::size_t(f.h), float(kPad * kPad));
  std::size_t work = 0;
  for (const Segment& s : segs) {
    const int c0 = std::max(0, int(std::floor(std::min(s.a.x, s.b.x))) - kPad - f.x0);
    const int c1 = std::min(f.w - 1, int(std::ceil(std::max(s.a.x, s.b.x))) + kPad - f.x0);
    const int r0 = std::max(0, int(y1 - std::ceil(std::max(s.a.y, s.b.y))) - kPad);
    const int r1 = std::min(f.h - 1, int(y1 - std::floor(std::min(s.a.y, s.b.y))) + kPad);
    work += std::size_t(std::max(0, c1 - c0 + 1)) * std::size_t(std::max(0, r1 - r0 + 1));
    if (work > kMaxGlyphWork) {
      return std::nullopt;
    }
    const Vec2 ab = s.b - s.a;
    const float len2 = glm::dot(ab, ab);
    for (int r = r0; r <= r1; ++r) {
      const float py = y1 - float(r) - 0.5f;
      float* row = d2.data() + std::size_t(r) * std::size_t(f.w);
      for (int c = c0; c <= c1; ++c) {
        const Vec2 ap = Vec2(float(f.x0 + c) + 0.5f, py) - s.a;
        const float t = len2 > 0.0f ? std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const Vec2 off = ap - t * ab;
        row[c] = std::min(row[c], glm::dot(off, off));
      }
    }
  }
  // Inside by the non-zero rule, row by row from the crossings of the row's centre line.
  f.pixels.resize(d2.size());
  std::vector<std::pair<float, int>> crossings;
  for (int r = 0; r < f.h; ++r) {
    const float py = y1 - float(r) - 0.5f;
    crossings.clear();
    for (const Segment& s : segs) {
      if ((s.a.y <= py) != (s.b.y <= py)) {
        const float x = s.a.x + (py - s.a.y) * (s.b.x - s.a.x) / (s.b.y - s.a.y);
        crossings.emplace_back(x, s.b.y > s.a.y ? 1 : -1);
      }
    }
    std::sort(crossings.begin(), crossings.end());
    std::size_t next = 0;
    int winding = 0;
    for (int c = 0; c < f.w; ++c) {
      const float px = float(f.x0 + c) + 0.5f;
      while (next < crossings.size() && crossings[next].first < px) {
        winding += crossings[next++].second;
      }
      const std::size_t i = std::size_t(r) * std::size_t(f.w) + std::size_t(c);
      const float d = std::sqrt(d2[i]) * (winding != 0 ? 1.0f : -1.0f);
      f.pixels[i] = std::uint8_t(std::clamp(std::lround(kEdge + d * kEdge / kPad), 0l, 255l));
    }
  }
  return f;
}

}  // namespace

bool FontAtlas::readCache(const std::filesystem::path& file, bool& reported) {
  const FileText f = readFileBounded(file.string(), kMaxAtlasCacheBytes, /*followLinks=*/false);
  if (f.status == FileText::Absent) {
    return false;
  }
  auto ignored = [&](const std::string& why) {
    reported = true;
    report("font atlas cache " + printable(file.string()) + " " + why + "; ignored, the atlas is baked afresh");
    return false;
  };
  if (!f.ok()) {
    return ignored(f.why);
  }
  const std::string& in = f.text;
  std::size_t at = 0;
  std::uint32_t keyLen = 0;
  if (!take(in, at, keyLen) || keyLen > in.size() - at) {
    return ignored("is damaged");
  }
  if (in.compare(at, keyLen, cacheKey_) != 0) {
    return false;  // another font's or an older bake's, written over below
  }
  at += keyLen;
  float distanceScale = 0, capHeight = 0;
  std::int32_t w = 0, h = 0;
  std::uint32_t count = 0;
  if (!take(in, at, distanceScale) || !take(in, at, capHeight) || !take(in, at, w) || !take(in, at, h) ||
      !take(in, at, count) || w <= 0 || h <= 0 || w > kMaxAtlasWidth || h > kMaxAtlasHeight ||
      count > kMaxCachedGlyphs || !std::isfinite(distanceScale) || distanceScale <= 0 || !std::isfinite(capHeight)) {
    return ignored("is damaged");
  }
  std::unordered_map<char32_t, Glyph> glyphs;
  for (std::uint32_t i = 0; i < count; ++i) {
    char32_t c = 0;
    Glyph g;
    if (!take(in, at, c) || !take(in, at, g)) {
      return ignored("is damaged");
    }
    glyphs[c] = g;
  }
  if (in.size() - at != std::size_t(w) * std::size_t(h)) {
    return ignored("is damaged");
  }
  pixels_.assign(in.begin() + std::ptrdiff_t(at), in.end());
  glyphs_ = std::move(glyphs);
  width_ = w;
  height_ = h;
  distanceScale_ = distanceScale;
  capHeight_ = capHeight;
  return true;
}

void FontAtlas::writeCache(const std::filesystem::path& file, bool quiet) const {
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
  removeStaleTemps(file);
  std::string error;
  if (!replaceFile(file, out, error)) {
    if (quiet) {
      return;
    }
    report("cannot keep the font atlas cache " + printable(file.string()) + " (" + error +
           "); the next start bakes it again");
    return;
  }
  // Atlases of fonts since changed or replaced are of no more use; only our own regular files go.
  for (const auto& e : std::filesystem::directory_iterator(file.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    struct stat st {};
    if (e.path() != file && name.starts_with("font-") && name.ends_with(".atlas") &&
        ::lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      ::unlink(e.path().c_str());
    }
  }
}

namespace {
// Scales `face` so the whole height from its lowest descender to its highest ascender is `size`
// pixels; false when the face has no usable height.
bool sizeFace(FT_Face face, float size) {
  FT_Size_RequestRec request{};
  request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
  request.height = FT_Long(size * 64.0f);
  return face->ascender - face->descender > 0 && FT_Request_Size(face, &request) == 0;
}
}  // namespace

bool FontAtlas::openFallback(std::span<const unsigned char> bytes) {
  if (bytes.empty() || !impl_) {
    return false;
  }
  impl_->fallbackFile.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (FT_New_Memory_Face(impl_->library, reinterpret_cast<const FT_Byte*>(impl_->fallbackFile.data()),
                         FT_Long(impl_->fallbackFile.size()), 0, &impl_->fallback) != 0) {
    impl_->fallback = nullptr;
    return false;
  }
  if (!FT_IS_SCALABLE(impl_->fallback) || FT_Select_Charmap(impl_->fallback, FT_ENCODING_UNICODE) != 0 ||
      !sizeFace(impl_->fallback, bakeSize_)) {
    FT_Done_Face(impl_->fallback);
    impl_->fallback = nullptr;
    return false;
  }
  return true;
}

bool FontAtlas::open(std::string bytes, const std::string& name, std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->file = std::move(bytes);
  const std::string shown = printable(name);
  if (FT_Init_FreeType(&impl->library) != 0) {
    impl->library = nullptr;
    error = "cannot start the font library for " + shown;
    return false;
  }
  if (FT_New_Memory_Face(impl->library, reinterpret_cast<const FT_Byte*>(impl->file.data()), FT_Long(impl->file.size()),
                         0, &impl->face) != 0) {
    impl->face = nullptr;
    error = "the font file " + shown + " is not a font FreeType reads";
    return false;
  }
  FT_Face face = impl->face;
  if (!FT_IS_SCALABLE(face) || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    error = "the font file " + shown + " has no scalable glyphs for Unicode text";
    return false;
  }
  if (!sizeFace(face, bakeSize_)) {
    error = "the font file " + shown + " has no usable height";
    return false;
  }
  scale_ = float(double(face->size->metrics.y_scale) / 65536.0 / 64.0);
  ascent_ = float(face->ascender) * scale_;
  capHeight_ = 0.0f;
  if (FT_Load_Char(face, 'H', FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
      face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    capHeight_ = std::clamp(float(box.yMax) / 64.0f, 0.0f, bakeSize_);
  }
  delete impl_;
  impl_ = impl.release();
  return true;
}

struct FontAtlas::Bake {
  struct Baked {
    char32_t c;
    Glyph glyph;                 // its advance; the rest comes with its place in the atlas
    std::optional<Field> field;  // none for a blank glyph (a space)
  };
  std::u32string glyphs;  // in the order they are baked
  std::size_t next = 0;
  std::unordered_set<char32_t> seen;
  std::vector<Baked> baked;
  std::string name;                 // the font, for messages
  std::filesystem::path cacheFile;  // where the whole atlas is kept; empty: nowhere
  bool reported = false;
};

void FontAtlas::beginBake(std::u32string glyphs, std::string name) {
  distanceScale_ = kEdge / kPad;
  bake_ = std::make_unique<Bake>();
  bake_->glyphs = std::move(glyphs);
  bake_->name = std::move(name);
}

bool FontAtlas::bakeNext() {
  Bake& b = *bake_;
  FT_Outline_Funcs funcs{};
  funcs.move_to = moveTo;
  funcs.line_to = lineTo;
  funcs.conic_to = conicTo;
  funcs.cubic_to = cubicTo;
  while (b.next < b.glyphs.size()) {
    const char32_t c = b.glyphs[b.next++];
    if (!b.seen.insert(c).second) {
      continue;
    }
    // The fallback draws what the face lacks, at the same height from the same baseline.
    FT_Face from = impl_->face;
    FT_UInt index = FT_Get_Char_Index(from, FT_ULong(c));
    if (index == 0 && impl_->fallback) {
      if (const FT_UInt other = FT_Get_Char_Index(impl_->fallback, FT_ULong(c)); other != 0) {
        from = impl_->fallback;
        index = other;
      }
    }
    if ((index == 0 && c != '?') || FT_Load_Glyph(from, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
      continue;
    }
    FT_GlyphSlot slot = from->glyph;
    Bake::Baked d{c, Glyph{}, std::nullopt};
    d.glyph.advance = std::clamp(float(double(slot->linearHoriAdvance) / 65536.0), 0.0f, kMaxGlyphExtent * bakeSize_);
    Flattener flat;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0 &&
        FT_Outline_Decompose(&slot->outline, &funcs, &flat) == 0 && !flat.segments.empty()) {
      d.field = distanceField(flat.segments, bakeSize_);
      if (!d.field) {
        continue;  // drawn as '?'
      }
    }
    b.baked.push_back(std::move(d));
    return true;
  }
  return false;
}

bool FontAtlas::pack(std::string& error) {
  const Bake& b = *bake_;
  std::vector<const Bake::Baked*> order;
  for (const Bake::Baked& d : b.baked) {
    if (d.field) {
      order.push_back(&d);
    }
  }
  if (order.empty()) {
    error = "the font file " + printable(b.name) + " has none of the glyphs the game draws";
    return false;
  }
  // Shelf packing, tallest first so rows waste little; the height grows to what the rows need and
  // the width doubles when it would pass the largest texture every renderer takes.
  std::sort(order.begin(), order.end(), [](const Bake::Baked* a, const Bake::Baked* b) {
    return a->field->h != b->field->h ? a->field->h > b->field->h : a->c < b->c;
  });
  std::vector<std::array<int, 2>> at(order.size());
  int width = 1024, height = 1;
  for (;; width *= 2) {
    int x = 1, y = 1, rowHeight = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (x + order[i]->field->w + 1 > width) {
        x = 1;
        y += rowHeight + 1;
        rowHeight = 0;
      }
      at[i] = {x, y};
      x += order[i]->field->w + 1;
      rowHeight = std::max(rowHeight, order[i]->field->h);
    }
    height = 1;
    while (height < y + rowHeight + 1) {
      height *= 2;
    }
    if (height <= kMaxAtlasHeight) {
      break;
    }
    if (width >= kMaxAtlasWidth) {
      error = "the glyphs of " + printable(b.name) + " do not fit in one atlas";
      return false;
    }
  }
  width_ = width;
  height_ = height;
  glyphs_.clear();
  for (const Bake::Baked& d : b.baked) {
    glyphs_[d.c] = d.glyph;
  }
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Field& f = *order[i]->field;
    for (int r = 0; r < f.h; ++r) {
      std::copy_n(f.pixels.begin() + std::ptrdiff_t(r) * f.w, f.w,
                  pixels_.begin() + (std::ptrdiff_t(at[i][1]) + r) * width_ + at[i][0]);
    }
    Glyph& g = glyphs_[order[i]->c];
    g.size = Vec2(static_cast<float>(f.w), static_cast<float>(f.h));
    g.offset = Vec2(static_cast<float>(f.x0), static_cast<float>(f.y0));
    g.uv =
        Vec4(static_cast<float>(at[i][0]) / float(width_), static_cast<float>(at[i][1]) / float(height_),
             static_cast<float>(at[i][0] + f.w) / float(width_), static_cast<float>(at[i][1] + f.h) / float(height_));
  }
  return true;
}

bool FontAtlas::bake(std::u32string_view glyphs, const std::string& name, std::string& error) {
  beginBake(std::u32string(glyphs), name);
  while (bakeNext()) {
  }
  const bool packed = pack(error);
  if (!packed) {
    glyphs_.clear();
  }
  bake_.reset();
  return packed;
}

bool FontAtlas::bakeFor(double seconds) {
  if (!bake_) {
    return false;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(0.0, seconds));
  bool more = bakeNext();
  while (more && std::chrono::steady_clock::now() < end) {
    more = bakeNext();
  }
  if (more) {
    return false;
  }
  // Whole: laid out once more with every glyph.
  std::string error;
  if (pack(error)) {
    finishBake();
  } else {
    report(error + "; the atlas keeps the glyphs of the first screen");
    bake_.reset();
  }
  return true;
}

void FontAtlas::finishBake() {
  if (!bake_->cacheFile.empty()) {
    writeCache(bake_->cacheFile, bake_->reported);
  }
  bake_.reset();
}

bool FontAtlas::loadBytes(std::string bytes, const std::string& name, std::string& error, std::u32string_view glyphs) {
  return open(std::move(bytes), name, error) && bake(glyphs, name, error);
}

bool FontAtlas::load(const std::string& path, std::string& error, const std::filesystem::path& cacheDir,
                     const FontExtras& extras) {
  if (!start(path, error, cacheDir, extras, {})) {
    return false;
  }
  while (bake_ && !bakeFor(1e9)) {
  }
  return true;
}

bool FontAtlas::start(const std::string& path, std::string& error, const std::filesystem::path& cacheDir,
                      const FontExtras& extras, std::u32string_view first) {
  bake_.reset();
  const FileText f = readFileBounded(path, kMaxFontBytes, /*followLinks=*/true);
  if (!f.ok()) {
    error =
        "cannot read the font file " + printable(path) + ": " + (f.status == FileText::Absent ? "no such file" : f.why);
    return false;
  }
  if (f.text.empty()) {
    error = "the font file " + printable(path) + " is empty";
    return false;
  }
  if (!open(f.text, path, error)) {
    return false;
  }
  openFallback(extras.fallback);
  std::u32string wanted = defaultGlyphs() + extras.glyphs;
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  std::filesystem::path cacheFile;
  bool reported = false;
  if (!cacheDir.empty()) {
    cacheKey_ = cacheKey(path, bakeSize_, wanted);
    cacheKey_ += " " + std::to_string(fnv1a(extras.fallback.data(), extras.fallback.size()));
    char name[40];
    std::snprintf(name, sizeof name, "font-%016llx.atlas",
                  static_cast<unsigned long long>(fnv1a(cacheKey_.data(), cacheKey_.size())));
    cacheFile = cacheDir / name;
    if (readCache(cacheFile, reported)) {
      return true;
    }
  }
  // The first screen's glyphs lead (the font's '?' with them: it stands in for the rest meanwhile).
  std::u32string order;
  for (const char32_t c : std::u32string(first) + U'?') {
    if (std::binary_search(wanted.begin(), wanted.end(), c) && order.find(c) == std::u32string::npos) {
      order.push_back(c);
    }
  }
  const std::size_t leading = order.size();
  order += wanted;
  beginBake(std::move(order), path);
  bake_->cacheFile = std::move(cacheFile);
  bake_->reported = reported;
  const std::size_t now = first.empty() ? bake_->glyphs.size() : leading;
  while (bake_->next < now && bakeNext()) {
  }
  if (!pack(error)) {
    glyphs_.clear();
    bake_.reset();
    return false;
  }
  if (bake_->next >= bake_->glyphs.size()) {
    finishBake();
  }
  return true;
}

// An unknown codepoint gives the glyph of '?', or an empty one when nothing has been loaded. The
// reference points into glyphs_, so it must not be kept across a load or a move.
const Glyph& FontAtlas::glyph(char32_t c) const {
  static const Glyph kNone{};
  auto it = glyphs_.find(c);
  if (it == glyphs_.end()) {
    it = glyphs_.find(U'?');
  }
  return it == glyphs_.end() ? kNone : it->second;
}

float FontAtlas::kern(char32_t a, char32_t b) const {
  if (!impl_ || !impl_->face || !FT_HAS_KERNING(impl_->face)) {
    return 0.0f;
  }
  FT_Vector k{};
  if (FT_Get_Kerning(impl_->face, FT_Get_Char_Index(impl_->face, FT_ULong(a)),
                     FT_Get_Char_Index(impl_->face, FT_ULong(b)), FT_KERNING_UNSCALED, &k) != 0) {
    return 0.0f;
  }
  return std::clamp(static_cast<float>(k.x) * scale_, -bakeSize_, bakeSize_);
}

// Positions are relative to a pen that starts at 0 on the baseline, with y up. At half the bake
// size k is 0.5, so an advance of 40 moves the pen by 20. Line breaks get no special treatment.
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
    // Kerning is looked up for the characters actually drawn, after the '?' substitution, and only
    // between two glyphs, so the last one adds none.
    if (i + 1 < text.size()) {
      pen += kern(c, has(text[i + 1]) ? text[i + 1] : U'?') * k;
    }
  }
  return out;
}

// This repeats layout's pen movement and must be changed along with it, or measured and drawn text
// drift apart. The result is the sum of advances and kerning, not the extent of the visible quads;
// empty text gives 0.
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
