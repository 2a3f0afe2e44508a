#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Prefs.h"

namespace fs = std::filesystem;
using bb::Prefs;

namespace {

struct PrefsFixture : ::testing::Test {
  fs::path dir;
  fs::path file;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("bb-prefs-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    file = dir / "sub" / "prefs.json";
  }
  void TearDown() override { fs::remove_all(dir); }
  static std::string read(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(PrefsFixture, AbsentKeyReadsZeroAndValuesPersist) {
  {
    Prefs p(file);
    EXPECT_EQ(p.getInt("LevelCount"), 0);
    EXPECT_TRUE(p.setInt("LevelCount", 7));
  }
  Prefs again(file);
  EXPECT_EQ(again.getInt("LevelCount"), 7);
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

TEST_F(PrefsFixture, CorruptFileReadsEmptyAndIsKeptBeforeTheFirstWrite) {
  const char* bad[] = {"{not json", "[1,2]", ""};
  for (const char* text : bad) {
    fs::create_directories(file.parent_path());
    fs::remove(file.string() + ".bad");
    std::ofstream(file) << text;
    Prefs p(file);
    EXPECT_TRUE(p.loadFailed()) << text;
    EXPECT_EQ(p.getInt("LevelCount"), 0);
    EXPECT_FALSE(fs::exists(file.string() + ".bad"));  // nothing moved by a read
    ASSERT_TRUE(p.setInt("LevelCount", 2));
    EXPECT_EQ(read(file.string() + ".bad"), text);
    EXPECT_EQ(Prefs(file).getInt("LevelCount"), 2);
  }
}

TEST_F(PrefsFixture, NonIntegerValuesAreIgnoredOthersKept) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << R"({"LevelCount": "x", "Other": 3, "Big": 99999999999})";
  Prefs p(file);
  EXPECT_FALSE(p.loadFailed());
  EXPECT_EQ(p.getInt("LevelCount"), 0);
  EXPECT_EQ(p.getInt("Other"), 3);
  EXPECT_EQ(p.getInt("Big"), 0);
}

TEST_F(PrefsFixture, AFailedWriteLeavesTheOldFileIntact) {
  Prefs p(file);
  ASSERT_TRUE(p.setInt("A", 1));
  // The temporary file cannot be made: the write fails and the old file is untouched.
  fs::create_directories(file.string() + ".tmp");
  EXPECT_FALSE(p.setInt("A", 2));
  EXPECT_EQ(Prefs(file).getInt("A"), 1);
}

}  // namespace
