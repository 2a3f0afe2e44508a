/*
 * Checks the rules by which saved progress becomes levels, stars, unlock points, worn looks and
 * the daily level. The fixture tests write a preferences file, load it into a Prefs, call the
 * progress functions, and often load the file again to see what reached the disk. Points are
 * derived from the ladder counter and the kept results, and they decide which rewards may be worn.
 * The date and track tests need no file: days are whole numbers such as 20261231, with 0 for a
 * date that does not exist.
 */
#include "flow/Progress.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "content/MetaTuning.h"
#include "flow/LooksMenu.h"

namespace fs = std::filesystem;
using namespace bb;

namespace {

// Each test has its own directory, named after the process and the test, so that runs side by side
// do not touch each other's file. The file itself does not exist until a test puts it there or a
// Prefs saves.
struct ProgressFixture : ::testing::Test {
  fs::path file;
  void SetUp() override {
    file = fs::temp_directory_path() /
           ("bb-progress-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name()) /
           "prefs.json";
    fs::remove_all(file.parent_path());
    fs::create_directories(file.parent_path());
  }
  void TearDown() override { fs::remove_all(file.parent_path()); }
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the text
  // is on disk before the next Prefs opens it.
  void put(const std::string& text) const { std::ofstream(file) << text; }
  nlohmann::json json() const {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
  }
};

TEST_F(ProgressFixture, TodaysFileKeepsItsLevelAndEveryKeyAndGetsTheVersionInOneWrite) {
  put(R"({"LevelCount": 7, "WindowX": 40, "Lang": "ja"})");
  Prefs p(file);
  ASSERT_TRUE(migratePrefs(p));
  EXPECT_EQ(json(), nlohmann::json::parse(R"({"LevelCount": 7, "WindowX": 40, "Lang": "ja", "Version": 2})"));
  Prefs again(file);
  EXPECT_EQ(levelReached(again), 7);
  // The six levels under the counter were won: one star each, two points each on the track.
  for (int level = 1; level <= 8; ++level) {
    EXPECT_EQ(bestStars(again, level), level < 7 ? 1 : 0) << level;
  }
  EXPECT_EQ(unlockPoints(again), 12);
  // Nothing more to do: no second write.
  int writes = 0;
  // The hook returns 0 for every call and so only counts: a rename stands for one write of the
  // file.
  again.setFaultInjector([&](std::string_view c) { return c == "rename" ? (++writes, 0) : 0; });
  EXPECT_TRUE(migratePrefs(again));
  EXPECT_EQ(writes, 0);
}

TEST_F(ProgressFixture, NoFileStaysNoFileAndALaterFormatKeepsItsVersion) {
  Prefs none(file);
  EXPECT_TRUE(migratePrefs(none));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(levelReached(none), 1);

  put(R"({"LevelCount": 4, "Version": 9, "Stars.2": 3})");
  Prefs later(file);
  EXPECT_TRUE(migratePrefs(later));
  // Recording a result saves the file, which is the moment when a later format's version could be
  // overwritten with this one's.
  ASSERT_TRUE(recordStars(later, 4, 2));
  EXPECT_EQ(json()["Version"], 9);
  EXPECT_EQ(bestStars(later, 2), 3);
}

// Hand-edited or damaged progress keys: each is read by itself, bad ones read as the nearest sound
// value or are passed over, and the rest still count.
TEST_F(ProgressFixture, DamagedProgressKeysReadAsTheNearestSoundValue) {
  // A result of one, two or three stars is worth 2, 3 or 4 points, for a level and a day alike. In
  // the first case level 1 gives 4, level 3 gives 3 and the day gives 2, so 9. In the last case
  // over two thousand million won levels at 2 points each would overflow, so the sum stops at
  // INT32_MAX.
  struct Case {
    const char* name;
    const char* text;
    int level;       // levelReached
    int stars3;      // bestStars(level 3)
    int daily;       // dailyBest(2026-12-31)
    int32_t points;  // unlockPoints
  } cases[] = {
      {"sound", R"({"LevelCount": 2, "Stars.1": 3, "Stars.3": 2, "Daily.20261231": 1})", 2, 2, 1, 4 + 3 + 2},
      {"stars above three", R"({"Stars.3": 9})", 1, 3, 0, 4},
      {"negative stars and counter", R"({"LevelCount": -4, "Stars.3": -1, "Daily.20261231": -2})", 1, 0, 0, 0},
      {"zero counter", R"({"LevelCount": 0, "Stars.1": 1})", 1, 0, 0, 2},
      {"keys naming no level", R"({"Stars.0": 3, "Stars.03": 3, "Stars.-3": 3, "Stars.x": 3, "Stars.": 3})", 1, 0, 0,
       0},
      {"days that do not exist", R"({"Daily.20261331": 3, "Daily.20260229": 3, "Daily.7": 3})", 1, 0, 0, 0},
      {"leap day", R"({"Daily.20280229": 3})", 1, 0, 0, 4},
      {"a string where a number was", R"({"Stars.3": "2", "LevelCount": "9"})", 1, 0, 0, 0},
      {"huge counter", R"({"LevelCount": 2147483647, "Stars.5": 3})", 2147483647, 1, 0, INT32_MAX},
  };
  for (const Case& c : cases) {
    put(c.text);
    ::testing::internal::CaptureStderr();
    Prefs p(file);
    EXPECT_TRUE(migratePrefs(p)) << c.name;
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(levelReached(p), c.level) << c.name;
    EXPECT_EQ(bestStars(p, 3), c.stars3) << c.name;
    EXPECT_EQ(dailyBest(p, dayNumber(2026, 12, 31)), c.daily) << c.name;
    EXPECT_EQ(unlockPoints(p), c.points) << c.name;
  }
}

TEST_F(ProgressFixture, OnlyABetterResultIsKept) {
  Prefs p(file);
  const int day = parseDay("2026-12-31");
  // Each pair is the result recorded and the best expected afterwards, and the order matters
  // because the best carries over: 1 after 2 changes nothing, 9 counts as 3, and 0 leaves the 3.
  // Recording a worse result still returns true.
  for (const auto& [stars, best] : std::vector<std::pair<int, int>>{{2, 2}, {1, 2}, {3, 3}, {9, 3}, {0, 3}}) {
    ASSERT_TRUE(recordStars(p, 5, stars));
    ASSERT_TRUE(recordDaily(p, day, stars));
    EXPECT_EQ(bestStars(Prefs(file), 5), best) << stars;
    EXPECT_EQ(dailyBest(Prefs(file), day), best) << stars;
  }
  // migratePrefs is not called in this test, so the version has been written along with the
  // recorded results.
  EXPECT_EQ(json()["Version"], kPrefsVersion);
}

// A day of 0 means the text was refused. The century years show the full leap rule: 2000 divides
// by 400 and has a 29 February, 1900 does not.
TEST(Dates, OnlyRealDatesInTheirOneFormParse) {
  struct Case {
    const char* text;
    int day;
  } cases[] = {
      {"2026-12-31", 20261231}, {"2027-01-01", 20270101}, {"2028-02-29", 20280229},
      {"2000-02-29", 20000229}, {"1900-02-29", 0},        {"2026-02-29", 0},
      {"2026-04-31", 0},        {"2026-13-01", 0},        {"2026-00-10", 0},
      {"2026-1-01", 0},         {"2026-01-01x", 0},       {"20260101", 0},
      {"0000-01-01", 0},        {"abcd-01-01", 0},        {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseDay(c.text), c.day) << c.text;
  }
}

}  // namespace

namespace {

// Points must rise along the track. toggleLook takes an index from 0, while the saved Look keys
// and chosenLook count from 1, with 0 for nothing worn: sparks is index 2 but is saved as 3.
constexpr Reward kTrack[] = {{"red", LookSlot::Colour, 2},
                             {"cap", LookSlot::Hat, 5},
                             {"sparks", LookSlot::Trail, 9},
                             {"gold", LookSlot::Colour, 14}};

TEST(UnlockTrack, RewardsComeInTrackOrderAndTheBarFillsBetweenThem) {
  struct Case {
    int32_t points;
    int earned;
    // In percent, measured from the last earned reward and not from zero: 4 points lie between 2
    // and 5, so (4 - 2) / (5 - 2) gives 66.7. Once the last reward is earned the bar stays at 100.
    float share;  // of the way to the next reward
  } cases[] = {{0, 0, 0.0f},   {1, 0, 50.0f},   {2, 1, 0.0f},    {4, 1, 200.0f / 3.0f},
               {13, 3, 80.0f}, {14, 4, 100.0f}, {999, 4, 100.0f}};
  for (const Case& c : cases) {
    EXPECT_EQ(rewardsEarned(kTrack, c.points), c.earned) << c.points;
    EXPECT_FLOAT_EQ(LooksMenu::trackShare(kTrack, c.points), c.share) << c.points;
  }
}

TEST(UnlockTrack, TheGamesTrackHasAtLeastTwelveRewardsInRisingOrderInEverySlot) {
  ASSERT_GE(tuning::kRewardCount, 12);
  for (int k = 1; k < tuning::kRewardCount; ++k) {
    // Strictly rising, so no two rewards are earned at the same number of points.
    EXPECT_LT(tuning::kRewardTrack[k - 1].points, tuning::kRewardTrack[k].points) << k;
  }
  for (const LookSlot s : kLookSlots) {
    EXPECT_GE(std::count_if(std::begin(tuning::kRewardTrack), std::end(tuning::kRewardTrack),
                            [&](const Reward& r) { return r.slot == s; }),
              3)
        << slotName(s);
  }
}

TEST_F(ProgressFixture, OnlyEarnedRewardsCanBeWornOnePerSlot) {
  put(R"({"LevelCount": 4})");  // 6 points: red and cap earned
  Prefs p(file);
  EXPECT_FALSE(toggleLook(p, kTrack, 2)) << "sparks is not earned yet";
  EXPECT_FALSE(toggleLook(p, kTrack, 9)) << "no such reward";
  ASSERT_TRUE(toggleLook(p, kTrack, 0));
  ASSERT_TRUE(toggleLook(p, kTrack, 1));
  EXPECT_EQ(chosenLook(Prefs(file), kTrack, LookSlot::Colour), 1);
  EXPECT_EQ(chosenLook(Prefs(file), kTrack, LookSlot::Hat), 2);
  ASSERT_TRUE(toggleLook(p, kTrack, 0));  // chosen again: taken off
  EXPECT_EQ(chosenLook(Prefs(file), kTrack, LookSlot::Colour), 0);
  // Hand-edited: a locked reward, one of another slot, or none at all reads as nothing worn.
  for (const char* text : {R"({"LevelCount": 4, "Look.Trail": 3})", R"({"LevelCount": 4, "Look.Colour": 2})",
                           R"({"LevelCount": 4, "Look.Hat": 77})", R"({"LevelCount": 4, "Look.Hat": -1})"}) {
    put(text);
    const Prefs q(file);
    // All slots are looked at, so a reward saved under the wrong slot must not turn up in its own
    // slot either.
    for (const LookSlot s : kLookSlots) {
      EXPECT_EQ(chosenLook(q, kTrack, s), 0) << text;
    }
  }
}

}  // namespace

namespace {

TEST(DailyLevel, TheDateAloneChoosesTheLevelAndTheSeed) {
  EXPECT_EQ(dayIndex(19700101), 0);
  // Counted from 1970-01-01: 10957 days to the start of 2000, then 31 for January and 29 for the
  // leap February.
  EXPECT_EQ(dayIndex(20000301), 11017);
  EXPECT_EQ(dayIndex(20270101) - dayIndex(20261231), 1);
  EXPECT_EQ(dayText(20260305), "2026-03-05");
  // The same date gives the same level and seed; each next day another level and seed, every level of
  // the range in turn.
  EXPECT_EQ(dailyLevel(20261231, 3, 50), dailyLevel(parseDay("2026-12-31"), 3, 50));
  EXPECT_EQ(dailySeed(20261231), dailySeed(parseDay("2026-12-31")));
  std::set<int> levels;
  std::set<uint64_t> seeds;
  int day = 20260101;
  // No level is 0, so the first day passes the comparison with the day before.
  int previous = 0;
  for (int k = 0; k < 48; ++k) {
    const int level = dailyLevel(day, 3, 50);
    EXPECT_GE(level, 3);
    EXPECT_LE(level, 50);
    EXPECT_NE(level, previous) << day;
    levels.insert(level);
    seeds.insert(dailySeed(day));
    previous = level;
    // The next day, through month ends.
    const int y = day / 10000, m = day / 100 % 100, d = day % 100;
    // dayNumber gives 0 for a date that does not exist, which moves the choice on: after 20260131
    // the 32nd fails and 20260201 is taken; after a 31 December month 13 fails too, and the next
    // year begins.
    day = dayNumber(y, m, d + 1)   ? dayNumber(y, m, d + 1)
          : dayNumber(y, m + 1, 1) ? dayNumber(y, m + 1, 1)
                                   : dayNumber(y + 1, 1, 1);
  }
  EXPECT_EQ(levels.size(), 48u) << "48 days run through all 48 levels";
  EXPECT_EQ(seeds.size(), 48u);
  // A range of a single level leaves the date no choice.
  EXPECT_EQ(dailyLevel(20261231, 7, 7), 7);
}

}  // namespace
