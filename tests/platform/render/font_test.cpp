// Finding the UI font, reading it and its cached atlas whatever is found on disk, and decoding
// label text.
#include "platform/render/Font.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace bb::render {
namespace {

namespace fs = std::filesystem;

// Gives each test a scratch folder of its own that exists from SetUp to TearDown. The
// parameterised suites below derive from it and add only their parameter, so whatever they plant
// must lie under dir to be cleared away.
class FontSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    // A parameterised test's name holds a slash: flattened, so TearDown removes the whole folder.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    // The process id keeps parallel runs of this binary apart, and the test name keeps apart the
    // tests within one run.
    dir = fs::temp_directory_path() / ("bb-font-test-" + std::to_string(::getpid()) + "-" + name);
    fs::create_directories(dir);
  }
  // Runs after a skip or a failed ASSERT too. remove_all deletes a symbolic link itself and not
  // its target, so links to /dev/zero or to a victim file can be left in the folder.
  void TearDown() override { fs::remove_all(dir); }
  // Writes contents, a C string, to dir/name and returns the full path. The stream is a temporary
  // that closes at the end of its statement, so the bytes are on disk before the caller gets the
  // path. Empty contents still create a file, of zero length.
  std::string file(const char* name, const char* contents) {
    const std::string p = (dir / name).string();
    std::ofstream(p) << contents;
    // NOLINTNEXTLINE(performance-no-automatic-move): a small value
    return p;
  }
  fs::path dir;
};

// None of the three paths is ever created, so the search must fail and its message must carry both
// candidates, the variable's name and the variable's value.
TEST_F(FontSearch, MissingFontNamesEveryPlaceLookedAt) {
  const std::vector<std::string> candidates = {(dir / "a.ttf").string(), (dir / "b.ttf").string()};
  const FontLookup r = findFont((dir / "env.ttf").string().c_str(), candidates);
  EXPECT_TRUE(r.path.empty());
  for (const std::string& c : candidates) {
    EXPECT_NE(r.error.find(c), std::string::npos) << r.error;
  }
  EXPECT_NE(r.error.find("env.ttf"), std::string::npos) << "the variable's value";
  EXPECT_NE(r.error.find(kFontEnvVar), std::string::npos);
  EXPECT_NE(r.error.find("fonts-dejavu-core"), std::string::npos) << "how to fix it";
}

TEST_F(FontSearch, UnsetVariableIsSaidSo) {
  // A null pointer stands for a variable that is not set, as getenv returns it.
  const FontLookup r = findFont(nullptr, {});
  EXPECT_NE(r.error.find("unset"), std::string::npos) << r.error;
}

TEST_F(FontSearch, TheVariableWinsOverTheListAndTheListKeepsItsOrder) {
  // One byte is enough here: findFont picks a file without parsing it as a font, which is left to
  // FontAtlas::load.
  const std::string env = file("env.ttf", "x"), first = file("first.ttf", "x"), second = file("second.ttf", "x");
  // The absent entry stands first to show that a missing candidate is stepped over and does not
  // end the search.
  const std::vector<std::string> list = {(dir / "absent.ttf").string(), first, second};
  EXPECT_EQ(findFont(env.c_str(), list).path, env);
  EXPECT_EQ(findFont(nullptr, list).path, first);
  EXPECT_EQ(findFont("", list).path, first) << "an empty variable counts as unset";
}

TEST_F(FontSearch, AnEmptyFileDoesNotCount) {
  const std::string empty = file("empty.ttf", "");
  const std::string good = file("good.ttf", "x");
  const std::vector<std::string> list = {empty, good};
  EXPECT_EQ(findFont(nullptr, list).path, good);
}

// Any sans serif font fontconfig knows will do: with only a condensed DejaVu in its font folder,
// that file is the first choice (the fixed DejaVu paths come after it).
TEST_F(FontSearch, FontconfigsChoiceComesFirst) {
  const fs::path source = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
  if (!fs::exists(source)) {
    GTEST_SKIP() << "no " << source;
  }
  fs::create_directories(dir / "fonts");
  // Copied under a name of the test's own, so that the path expected below can only have come from
  // the configuration written here.
  fs::copy_file(source, dir / "fonts" / "Other.ttf");
  // The configuration lists one font folder, so there is a single font to choose from, and it puts
  // the cache in the test's folder so that the user's own cache stays untouched.
  std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?><fontconfig><dir>" << (dir / "fonts").string()
                                    << "</dir><cachedir>" << (dir / "cache").string() << "</cachedir></fontconfig>\n";
  const char* old = std::getenv("FONTCONFIG_FILE");
  // Copied into a string because the setenv below may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
  const std::vector<std::string> paths = defaultFontPaths();
  // The environment belongs to the whole process, so it is put back before the first ASSERT, which
  // would leave the function and let later tests see this configuration. A variable that was unset
  // is unset again, not set to an empty string.
  if (old) {
    setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  } else {
    unsetenv("FONTCONFIG_FILE");
  }
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths.front(), (dir / "fonts" / "Other.ttf").string());
  FontAtlas atlas;
  std::string error;
  EXPECT_TRUE(atlas.load(paths.front(), error)) << error;
}

TEST_F(FontSearch, ANonFontFileFailsToLoadWithItsName) {
  const std::string bogus = file("bogus.ttf", "this is not a font at all, just text");
  FontAtlas atlas;
  std::string error;
  EXPECT_FALSE(atlas.load(bogus, error));
  EXPECT_NE(error.find(bogus), std::string::npos) << error;
  EXPECT_FALSE(atlas.loaded());
  // The same atlas is tried again after a failed load, this time with a path that does not exist.
  EXPECT_FALSE(atlas.load((dir / "nothing.ttf").string(), error));
}

// One decoding case: the raw bytes and the code points they must give.
struct Utf8Case {
  const char* name;
  std::string bytes;
  std::u32string want;
};

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, Decodes) { EXPECT_EQ(decodeUtf8(GetParam().bytes), GetParam().want); }

// In TwoBytes, C5 gives the bits 00101 and 9F gives 011111, together 0x15F. In the malformed cases
// each rejected byte becomes one U+FFFD: the cut sequence E2 80 gives two, C0 AF (an overlong form
// of '/') gives two, and ED A0 80 (which would be the surrogate D800) gives three. After a stray
// byte decoding resumes at the next one, so the 'z' survives.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8,
                         ::testing::Values(Utf8Case{"Ascii", "LEVEL 1", U"LEVEL 1"},
                                           Utf8Case{"TwoBytes", "Ba\xC5\x9F", U"Ba\u015F"},
                                           Utf8Case{"ThreeBytes", "\xE2\x80\xA6", U"\u2026"},
                                           Utf8Case{"FourBytes", "\xF0\x9F\x8E\x89", U"\U0001F389"},
                                           Utf8Case{"StrayContinuation", "a\x80z", U"a\uFFFDz"},
                                           Utf8Case{"Truncated", "a\xE2\x80", U"a\uFFFD\uFFFD"},
                                           Utf8Case{"Overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
                                           Utf8Case{"Surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The atlas baked once is read back from the cache the same, byte for byte; a damaged cache or a
// changed font file only costs a fresh bake.
TEST_F(FontSearch, TheCachedAtlasIsTheBakedOne) {
  const auto candidates = defaultFontPaths();
  // Null is passed in place of the environment variable, so a font the user has chosen does not
  // change what this test bakes.
  const FontLookup found = findFont(nullptr, candidates);
  if (found.path.empty()) {
    GTEST_SKIP() << found.error;
  }
  const fs::path font = dir / "font.ttf", cache = dir / "cache";
  // Works on a copy because the test later changes the font's modification time.
  fs::copy_file(found.path, font);
  std::string error;
  FontAtlas baked;
  ASSERT_TRUE(baked.load(font.string(), error, cache)) << error;
  // Exactly one entry must exist, since the next line takes the first one the iterator gives as
  // the cache file. The folder itself was made by load.
  ASSERT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 1);
  const fs::path file = fs::directory_iterator(cache)->path();

  // Compares metrics, kerning and texture coordinates as well as pixels, because a cache that
  // restored only the image would still lay text out wrongly.
  auto same = [&](const FontAtlas& a) {
    EXPECT_EQ(a.pixels(), baked.pixels());
    EXPECT_EQ(a.width(), baked.width());
    EXPECT_EQ(a.capHeight(100), baked.capHeight(100));
    EXPECT_EQ(a.measure(U"LEVEL 12 AV", 64), baked.measure(U"LEVEL 12 AV", 64)) << "kerning too";
    EXPECT_EQ(a.glyph(U'\u015F').uv, baked.glyph(U'\u015F').uv);
  };
  FontAtlas cached;
  ASSERT_TRUE(cached.load(font.string(), error, cache)) << error;
  same(cached);

  const auto size = fs::file_size(file);
  // Half a file stands for a write that was interrupted. The load must still succeed, with the
  // same atlas, and put a full-sized entry back.
  fs::resize_file(file, size / 2);  // torn
  FontAtlas rebaked;
  ASSERT_TRUE(rebaked.load(font.string(), error, cache)) << error;
  same(rebaked);
  EXPECT_EQ(fs::file_size(file), size) << "rewritten whole";

  // Only the modification time changes, not the bytes. That alone must lead to a new cache name,
  // and the entry under the old name must be gone, so the count stays at one.
  fs::last_write_time(font, fs::last_write_time(font) + std::chrono::seconds(5));
  FontAtlas changed;
  ASSERT_TRUE(changed.load(font.string(), error, cache)) << error;
  ASSERT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 1) << "the old one went";
  EXPECT_NE(fs::directory_iterator(cache)->path(), file) << "a new key";
}

// The font the game would pick, copied into the test's folder; empty when there is none.
std::string copyOfTheFont(const fs::path& dir) {
  // Ignores the environment variable. Callers skip their test on an empty result, as a machine
  // without fonts is not a failure.
  const FontLookup found = findFont(nullptr, defaultFontPaths());
  if (found.path.empty()) {
    return {};
  }
  fs::copy_file(found.path, dir / "font.ttf", fs::copy_options::overwrite_existing);
  return (dir / "font.ttf").string();
}

// Reads the whole file unchanged: binary mode and a stream-buffer iterator keep whitespace and
// line ends. A file that cannot be opened gives an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Whatever sits at the cache's name is never waited on, never read past its bound and never
// trusted: the atlas is baked afresh and one line says why.
struct CacheCase {
  const char* name;
  // Called with the path the cache entry had, after that entry was removed, so the name is free
  // for a directory, pipe or link. An ASSERT that fails inside ends only this function, not the
  // test that called it.
  std::function<void(const fs::path&)> plant;
};

class HostileCache : public FontSearch, public ::testing::WithParamInterface<CacheCase> {};

// A first load reveals the name the cache uses for this font. That entry is replaced by the
// planted object, and a second load of the same font must meet it there, bake again and give the
// same pixels.
TEST_P(HostileCache, IsPassedOverWithOneLineAndTheAtlasBaked) {
  const std::string font = copyOfTheFont(dir);
  if (font.empty()) {
    GTEST_SKIP() << "no font";
  }
  const fs::path cache = dir / "cache";
  std::string error;
  FontAtlas baked;
  ASSERT_TRUE(baked.load(font, error, cache)) << error;
  const fs::path file = fs::directory_iterator(cache)->path();
  fs::remove(file);
  GetParam().plant(file);
  ::testing::internal::CaptureStderr();
  FontAtlas atlas;
  // The result is kept and asserted only after the capture has ended. An ASSERT in between would
  // return with stderr still captured.
  const bool loaded = atlas.load(font, error, cache);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(atlas.pixels(), baked.pixels());
  EXPECT_NE(err.find(file.filename().string()), std::string::npos) << err;
  EXPECT_NE(err.find("baked afresh"), std::string::npos) << err;
  // Counting line ends holds the message to a single line.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// Opening a pipe nobody writes to would block, and /dev/zero never reaches an end, so a plain read
// of either would hang the test. Garbage is a small regular file, so only its contents can rule it
// out.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileCache,
    ::testing::Values(CacheCase{"Directory", [](const fs::path& f) { fs::create_directory(f); }},
                      CacheCase{"NamedPipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
                      CacheCase{"LinkToAnEndlessDevice", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
                      CacheCase{"Huge",
                                [](const fs::path& f) {
                                  std::ofstream(f) << "x";
                                  // One byte over the limit, the smallest size that must be
                                  // refused.
                                  fs::resize_file(f, kMaxAtlasCacheBytes + 1);  // sparse: no disk
                                }},
                      CacheCase{"Garbage", [](const fs::path& f) { std::ofstream(f) << "\xff\xff\xff\x7fgarbage"; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The atlas goes to a fresh temporary of its own: a link planted at a name another writer might
// pick is never written through.
TEST_F(FontSearch, TheCacheIsNeverWrittenThroughAPlantedLink) {
  const std::string font = copyOfTheFont(dir);
  if (font.empty()) {
    GTEST_SKIP() << "no font";
  }
  const fs::path cache = dir / "cache", victim = dir / "victim.txt";
  std::string error;
  FontAtlas first;
  ASSERT_TRUE(first.load(font, error, cache)) << error;
  const fs::path file = fs::directory_iterator(cache)->path();
  fs::remove(file);
  std::ofstream(victim) << "mine";
  // Builds a name beside the cache entry from ".tmp" and the process id, so an entry "x" in
  // process 1234 gives "x.tmp1234". The += appends to the file name, where /= would start a new
  // path component.
  fs::path guess = file;
  guess += ".tmp" + std::to_string(::getpid());
  fs::create_symlink(victim, guess);
  FontAtlas atlas;
  ASSERT_TRUE(atlas.load(font, error, cache)) << error;
  // Had the atlas been written to the guessed name, the link would have carried it into this file.
  EXPECT_EQ(slurp(victim), "mine");
  // symlink_status does not follow links, so a link standing at the cache's name would fail this
  // check even if it led to a regular file.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << "the cache was written";
  int temporaries = 0;
  for (const auto& e : fs::directory_iterator(cache)) {
    // Adds one for each name ending in exactly ".tmp". The planted link's extension includes the
    // process id, so it is not counted.
    temporaries += e.path().extension() == ".tmp";
  }
  EXPECT_EQ(temporaries, 0) << "none of our own left behind";
}

// A font file is outside input: cut, mutated, empty, endless or not a file at all, it either
// loads or fails with a message naming it; it never crashes, hangs or fills the memory.
struct FontFileCase {
  const char* name;
  // Gets the test's folder and the copied font, makes the input there and returns its path. The
  // font argument is for cases that start from real font data.
  std::function<std::string(const fs::path& dir, const std::string& font)> make;  // the path to load
};

class HostileFont : public FontSearch, public ::testing::WithParamInterface<FontFileCase> {};

// Keeps the leading percent of the font. Multiplying before dividing loses less to rounding: 750
// bytes at 20 percent keep 150, where dividing first would keep 140.
std::string cut(const fs::path& dir, const std::string& font, int percent) {
  std::string bytes = slurp(font);
  bytes.resize(bytes.size() * std::size_t(percent) / 100);
  std::ofstream(dir / "cut.ttf", std::ios::binary) << bytes;
  return (dir / "cut.ttf").string();
}

// Both outcomes pass, since some damaged fonts can still be read. What is fixed is that load
// returns, that a failure names the path and leaves the atlas unloaded, and that a success gives
// an atlas with some width.
TEST_P(HostileFont, LoadsOrFailsNamingTheFile) {
  const std::string font = copyOfTheFont(dir);
  if (font.empty()) {
    GTEST_SKIP() << "no font";
  }
  const std::string path = GetParam().make(dir, font);
  FontAtlas atlas;
  std::string error;
  if (!atlas.load(path, error)) {
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_FALSE(atlas.loaded());
  } else {
    EXPECT_GT(atlas.width(), 0);
  }
}

TEST_F(FontSearch, MutatedFontsLoadOrFailNamingTheFile) {
  const std::string font = copyOfTheFont(dir);
  if (font.empty()) {
    GTEST_SKIP() << "no font";
  }
  const std::string bytes = slurp(font);
  // The fixed seed makes the same mutations on each run with the same font file, so a failing copy
  // can be made again by its number.
  std::mt19937 rng(7);
  for (int copy = 0; copy < 24; ++copy) {
    std::string mutated = bytes;
    for (int k = 0; k < 40; ++k) {
      // Each copy gets 40 such writes, at positions that may repeat. The assignment evaluates its
      // right side first, so the new byte is drawn before the position; splitting the line the
      // other way round would change the mutations. The modulo needs a font that is not empty,
      // which findFont's refusal of empty files provides.
      mutated[rng() % mutated.size()] = char(rng());
    }
    const std::string path = (dir / ("mutated-" + std::to_string(copy) + ".ttf")).string();
    std::ofstream(path, std::ios::binary) << mutated;
    FontAtlas atlas;
    std::string error;
    if (!atlas.load(path, error)) {
      EXPECT_NE(error.find(path), std::string::npos) << error;
    }
  }
}

// The three cuts leave 20, 50 and 1 percent of the font. The pipe has no writer and the device has
// no end, so load must turn both away without waiting for their data.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileFont,
    ::testing::Values(
        FontFileCase{"CutToAFifth", [](const fs::path& d, const std::string& f) { return cut(d, f, 20); }},
        FontFileCase{"CutInHalf", [](const fs::path& d, const std::string& f) { return cut(d, f, 50); }},
        FontFileCase{"CutToTheHeader", [](const fs::path& d, const std::string& f) { return cut(d, f, 1); }},
        FontFileCase{"Empty",
                     [](const fs::path& d, const std::string&) {
                       std::ofstream(d / "empty.ttf");
                       return (d / "empty.ttf").string();
                     }},
        FontFileCase{"Directory",
                     [](const fs::path& d, const std::string&) {
                       fs::create_directory(d / "folder.ttf");
                       return (d / "folder.ttf").string();
                     }},
        FontFileCase{"NamedPipe",
                     [](const fs::path& d, const std::string&) {
                       ::mkfifo((d / "pipe.ttf").c_str(), 0600);
                       return (d / "pipe.ttf").string();
                     }},
        FontFileCase{"EndlessDevice", [](const fs::path&, const std::string&) { return std::string("/dev/zero"); }},
        FontFileCase{"Huge",
                     [](const fs::path& d, const std::string& f) {
                       fs::copy_file(f, d / "huge.ttf");
                       // The file begins with the real font and is only lengthened, to one byte
                       // over the limit, so its size is the one thing that can make load refuse
                       // it.
                       fs::resize_file(d / "huge.ttf", kMaxFontBytes + 1);
                       return (d / "huge.ttf").string();
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// $BB_FONT naming something that is not a font file is said so in one line, and the default serves.
struct ChosenFontCase {
  const char* name;
  std::function<std::string(const fs::path& dir)> make;
  // Text that must occur somewhere in the warning; the wording around it is free.
  const char* why;
};

class ChosenFont : public FontSearch, public ::testing::WithParamInterface<ChosenFontCase> {};

// The chosen path is unusable but the list still holds a file, so the lookup succeeds with the
// fallback. The complaint is therefore looked for in warning and not in error.
TEST_P(ChosenFont, IsPassedOverAndSaidSo) {
  const std::string chosen = GetParam().make(dir), fallback = file("fallback.ttf", "x");
  const std::vector<std::string> list = {fallback};
  const FontLookup r = findFont(chosen.c_str(), list);
  EXPECT_EQ(r.path, fallback);
  EXPECT_NE(r.warning.find(chosen), std::string::npos) << r.warning;
  EXPECT_NE(r.warning.find(GetParam().why), std::string::npos) << r.warning;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChosenFont,
    ::testing::Values(
        ChosenFontCase{"Directory",
                       [](const fs::path& d) {
                         fs::create_directory(d / "folder");
                         return (d / "folder").string();
                       },
                       "a directory"},
        ChosenFontCase{"Empty",
                       [](const fs::path& d) {
                         std::ofstream(d / "empty.ttf");
                         return (d / "empty.ttf").string();
                       },
                       "empty"},
        ChosenFontCase{"NamedPipe",
                       [](const fs::path& d) {
                         ::mkfifo((d / "pipe").c_str(), 0600);
                         return (d / "pipe").string();
                       },
                       "a named pipe"},
        ChosenFontCase{"EndlessDevice", [](const fs::path&) { return std::string("/dev/zero"); }, "a character device"},
        ChosenFontCase{"Absent", [](const fs::path& d) { return (d / "none.ttf").string(); }, "No such file"}),
    [](const auto& info) { return std::string(info.param.name); });

// The glyphs are the caller's: a set of a few letters bakes just those, and further glyphs join
// the game's own under a cache entry of their own.
TEST_F(FontSearch, TheGlyphSetIsTheCallersChoice) {
  // Covers both ways to choose glyphs: loadBytes with the full set spelled out, and load with
  // extras that are added to the usual set.
  const std::string font = copyOfTheFont(dir);
  if (font.empty()) {
    GTEST_SKIP() << "no font";
  }
  FontAtlas few;
  std::string error;
  ASSERT_TRUE(few.loadBytes(slurp(font), font, error, U"AB?")) << error;
  EXPECT_TRUE(few.has(U'A'));
  EXPECT_FALSE(few.has(U'C'));
  FontAtlas plain, more;
  ASSERT_TRUE(plain.load(font, error, dir / "cache")) << error;
  // Shares the cache folder with the plain load on purpose. If the extras were not part of what
  // tells entries apart, one of these atlases would be read back as the other.
  ASSERT_TRUE(more.load(font, error, dir / "cache", FontExtras{U"\u0416", {}})) << error;
  EXPECT_FALSE(plain.has(U'\u0416'));
  EXPECT_TRUE(more.has(U'\u0416'));
  EXPECT_TRUE(more.has(U'C'));
  FontAtlas again;
  // Loaded after both entries exist, so it shows that the plain request still finds an atlas
  // without the extra letter.
  ASSERT_TRUE(again.load(font, error, dir / "cache")) << error;
  EXPECT_FALSE(again.has(U'\u0416')) << "not the other set's cache";
}

// A bake in steps: the first screen's letters (and the '?' that stands in for the rest) at once,
// then the whole atlas, the same as one baked at once, kept in the cache as that one is.
TEST_F(FontSearch, ABakeInStepsShowsTheFirstLettersAtOnceAndEndsAsTheWholeBake) {
  const std::string font = copyOfTheFont(dir);
  if (font.empty()) {
    GTEST_SKIP() << "no font";
  }
  std::string error;
  FontAtlas whole;
  // The two bakes use separate cache folders; with a shared one, the stepped atlas would be read
  // from the cache and never bake in steps.
  ASSERT_TRUE(whole.load(font, error, dir / "whole")) << error;
  FontAtlas steps;
  ASSERT_TRUE(steps.start(font, error, dir / "steps", {}, U"PLAY\u015F")) << error;
  ASSERT_TRUE(steps.baking());
  // The '?' is not among the letters given to start, yet it must be there, because it is drawn in
  // place of letters still to come.
  for (const char32_t c : std::u32string(U"PLAY?\u015F")) {
    EXPECT_TRUE(steps.has(c)) << static_cast<int>(c);
  }
  EXPECT_FALSE(steps.has(U'Q')) << "drawn as '?' until it is baked";
  EXPECT_FALSE(fs::exists(dir / "steps")) << "a part of the atlas is never cached";
  int slices = 0;
  // bakeFor returns true on the call that completes the atlas. A budget of zero asks for the
  // smallest slice, which must still make progress; the bound of 1000 turns a bake that stands
  // still into a failure instead of an endless loop.
  while (!steps.bakeFor(0.0)) {
    ASSERT_LT(++slices, 1000) << "a slice bakes a glyph at least";
  }
  // More than ten unfinished slices show that the work really was divided. The finishing call is
  // not counted.
  EXPECT_GT(slices, 10);
  EXPECT_FALSE(steps.baking());
  // Once the atlas is whole, bakeFor returns false again. A loop waiting for true must therefore
  // start only while baking() holds, or it would never end.
  EXPECT_FALSE(steps.bakeFor(0.0)) << "nothing more to do";
  EXPECT_EQ(steps.pixels(), whole.pixels());
  EXPECT_EQ(steps.width(), whole.width());
  EXPECT_EQ(steps.height(), whole.height());
  EXPECT_EQ(steps.glyph(U'Q').uv, whole.glyph(U'Q').uv);
  EXPECT_EQ(steps.measure(U"LEVEL 12 AV", 64), whole.measure(U"LEVEL 12 AV", 64));
  ASSERT_EQ(std::distance(fs::directory_iterator(dir / "steps"), fs::directory_iterator()), 1) << "kept once whole";
  FontAtlas cached;
  // A different list of first letters still finds the finished entry, so there is nothing left to
  // bake and the pixels are complete at once.
  ASSERT_TRUE(cached.start(font, error, dir / "steps", {}, U"PLAY")) << error;
  EXPECT_FALSE(cached.baking()) << "read whole from the cache";
  EXPECT_EQ(cached.pixels(), whole.pixels());
}

// Uses the machine's real setup without the scratch fixture: the environment variable is honoured
// here, and no cache folder is passed.
TEST(FontAtlasReal, BakesTheGlyphsTheGameShows) {
  const auto candidates = defaultFontPaths();
  const FontLookup found = findFont(std::getenv(kFontEnvVar), candidates);
  if (found.path.empty()) {
    GTEST_SKIP() << found.error;
  }
  FontAtlas atlas;
  std::string error;
  ASSERT_TRUE(atlas.load(found.path, error)) << error;
  for (const char32_t c : std::u32string(U"LEVEL 0123456789 PLAY Retry ?\u0131\u015F\u011F")) {
    EXPECT_TRUE(atlas.has(c)) << static_cast<int>(c);
  }
  const Glyph& h = atlas.glyph(U'H');
  EXPECT_GT(h.size.x, 0.0f);
  // uv holds two corners of the glyph's rectangle in the texture, x and y against z and w, so
  // these two checks together mean that the rectangle is not empty.
  EXPECT_LT(h.uv.x, h.uv.z);
  EXPECT_LT(h.uv.y, h.uv.w);
  // The bounds are wide because the font differs between machines: at size 100 a capital must
  // stand between 60 and 90 high.
  EXPECT_GT(atlas.capHeight(100), 60.0f);
  EXPECT_LT(atlas.capHeight(100), 90.0f);
  EXPECT_EQ(atlas.glyph(U' ').size, Vec2(0.0f)) << "a space has no box";
  // The space draws nothing but must still move the pen, or words would run together.
  EXPECT_GT(atlas.glyph(U' ').advance, 0.0f);
}

}  // namespace
}  // namespace bb::render
