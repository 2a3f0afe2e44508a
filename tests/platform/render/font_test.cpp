// Finding the UI font and decoding label text.
#include "platform/render/Font.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bb::render {
namespace {

namespace fs = std::filesystem;

// Fixture that gives a test its own folder under the system temp directory. SetUp makes it before
// the test body runs, and TearDown deletes the whole tree, so fonts, configs and caches that a
// test writes there go with it.
class FontSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder name, which keeps the tests of one run out of each
    // other's files.
    dir = fs::temp_directory_path() /
          ("bb-font-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Writes a file into the test's folder and returns its path. The stream is a temporary, so it is
  // flushed and closed by the end of its statement, before a caller can open the path. Empty
  // contents still create a file, of zero length.
  std::string file(const char* name, const char* contents) {
    const std::string p = (dir / name).string();
    std::ofstream(p) << contents;
    // NOLINTNEXTLINE(performance-no-automatic-move): a small value
    return p;
  }
  fs::path dir;
};

TEST_F(FontSearch, MissingFontNamesEveryPlaceLookedAt) {
  const std::vector<std::string> candidates = {(dir / "a.ttf").string(), (dir / "b.ttf").string()};
  // None of these three files is created, so the variable's path and both candidates must fail,
  // and the error has to name each one.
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
  // A null first argument stands for the unset variable; the empty list leaves nothing to fall
  // back on.
  const FontLookup r = findFont(nullptr, {});
  EXPECT_NE(r.error.find("unset"), std::string::npos) << r.error;
}

TEST_F(FontSearch, TheVariableWinsOverTheListAndTheListKeepsItsOrder) {
  const std::string env = file("env.ttf", "x"), first = file("first.ttf", "x"), second = file("second.ttf", "x");
  // The absent entry leads the list, so getting `first` shows both that missing files are passed
  // over and that `second` does not overtake it.
  const std::vector<std::string> list = {(dir / "absent.ttf").string(), first, second};
  EXPECT_EQ(findFont(env.c_str(), list).path, env);
  EXPECT_EQ(findFont(nullptr, list).path, first);
  EXPECT_EQ(findFont("", list).path, first) << "an empty variable counts as unset";
}

TEST_F(FontSearch, AnEmptyFileDoesNotCount) {
  const std::string empty = file("empty.ttf", "");
  const std::string good = file("good.ttf", "x");
  // The empty file exists and comes first, so a lookup that checked only for existence would
  // return it.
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
  // The new name tells this copy apart from the installed font in the check below.
  fs::copy_file(source, dir / "fonts" / "Other.ttf");
  std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?><fontconfig><dir>" << (dir / "fonts").string()
                                    << "</dir><cachedir>" << (dir / "cache").string() << "</cachedir></fontconfig>\n";
  const char* old = std::getenv("FONTCONFIG_FILE");
  // Copied before setenv, which may invalidate the pointer getenv returned; after that `old` is
  // only compared with null.
  const std::string saved = old ? old : "";
  setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
  const std::vector<std::string> paths = defaultFontPaths();
  // Restored before the first ASSERT, since a failing ASSERT returns from the test and would leave
  // the changed variable to later tests. A variable that was unset is removed again, not set to an
  // empty string.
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
  EXPECT_FALSE(atlas.load((dir / "nothing.ttf").string(), error));
}

struct Utf8Case {
  const char* name;
  // Raw input, which may be malformed UTF-8.
  std::string bytes;
  std::u32string want;
};

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, Decodes) { EXPECT_EQ(decodeUtf8(GetParam().bytes), GetParam().want); }

// "TwoBytes" worked through: C5 gives 5 and 9F gives 1F, so 5 * 64 + 31 = 351 = U+015F. In the
// malformed cases each bad byte yields its own U+FFFD: the cut-off E2 80 gives two, and ED A0 80,
// which would spell the surrogate D800, gives three.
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
  // A default-constructed directory_iterator is the end, so the distance counts entries. Exactly
  // one entry means the path taken next is the cache file.
  ASSERT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 1);
  const fs::path file = fs::directory_iterator(cache)->path();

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
  // Half the file is left, so the next load must notice the damage and bake again; `size` was read
  // beforehand to compare with the rewritten file.
  fs::resize_file(file, size / 2);  // torn
  FontAtlas rebaked;
  ASSERT_TRUE(rebaked.load(font.string(), error, cache)) << error;
  same(rebaked);
  EXPECT_EQ(fs::file_size(file), size) << "rewritten whole";

  // Only the modification time moves, by 5 seconds; the bytes stay the same. The different cache
  // file name below therefore comes from the time alone.
  fs::last_write_time(font, fs::last_write_time(font) + std::chrono::seconds(5));
  FontAtlas changed;
  ASSERT_TRUE(changed.load(font.string(), error, cache)) << error;
  ASSERT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 1) << "the old one went";
  EXPECT_NE(fs::directory_iterator(cache)->path(), file) << "a new key";
}

TEST(FontAtlasReal, BakesTheGlyphsTheGameShows) {
  const auto candidates = defaultFontPaths();
  const FontLookup found = findFont(std::getenv(kFontEnvVar), candidates);
  if (found.path.empty()) {
    GTEST_SKIP() << found.error;
  }
  FontAtlas atlas;
  std::string error;
  ASSERT_TRUE(atlas.load(found.path, error)) << error;
  // Wrapped in a u32string because looping over the bare literal would also visit its terminating
  // zero.
  for (const char32_t c : std::u32string(U"LEVEL 0123456789 PLAY Retry ?\u0131\u015F\u011F")) {
    EXPECT_TRUE(atlas.has(c)) << static_cast<int>(c);
  }
  const Glyph& h = atlas.glyph(U'H');
  EXPECT_GT(h.size.x, 0.0f);
  // `uv` holds one corner in x, y and the opposite one in z, w, so a glyph with area has x < z and
  // y < w.
  EXPECT_LT(h.uv.x, h.uv.z);
  EXPECT_LT(h.uv.y, h.uv.w);
  // At size 100 the capitals must stand between 60 and 90 high, a range loose enough for different
  // fonts.
  EXPECT_GT(atlas.capHeight(100), 60.0f);
  EXPECT_LT(atlas.capHeight(100), 90.0f);
  EXPECT_EQ(atlas.glyph(U' ').size, Vec2(0.0f)) << "a space has no box";
  EXPECT_GT(atlas.glyph(U' ').advance, 0.0f);
}

}  // namespace
}  // namespace bb::render
