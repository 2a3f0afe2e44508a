// The daily level and the level map through the real command line: --daily plays the same level
// the same way whatever the run's seed, a win is kept as the day's best (never as a ladder level's),
// the menu's buttons by name, and Next level after a daily going back to the ladder.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "flow/Progress.h"
#include "tests/support/Cli.h"

using namespace bb;
using nlohmann::json;

namespace {

// These steps launch once by a straight downward drag, made in two moves and released 5 s after
// Play. The text ends in a newline so that a test can append its own steps.
constexpr const char* kLaunch =
    "at 3.5 click Play\nat 8.1 press Char0\nat 8.2 drag 0 -100\nat 8.3 drag 0 -100\nat 8.5 release\n";

TEST(DailyCli, TheSameDatePlaysTheSameLevelWhateverTheSeed) {
  const auto prefs = test::scratch("daily-seed") / "prefs.json";
  // Plays one date under one seed and returns the whole trace as text together with the level part
  // of its dump, so that two runs can be compared with a plain ==.
  auto play = [&](const char* date, int seed) {
    // The runs share one preferences path, so the file is removed first; progress kept by one run
    // would otherwise be carried into the next.
    std::filesystem::remove(prefs);
    const auto r = test::runCli(std::string(kLaunch) + "at 20 dump\nat 20.1 quit\n",
                                "--trace - --daily " + std::string(date) + " --seed " + std::to_string(seed) +
                                    " --prefs '" + prefs.string() + "'",
                                "daily-seed");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string trace;
    for (const json& j : r.trace()) {
      trace += j.dump() + "\n";
    }
    const auto dumps = r.dumps();
    return std::pair(trace, dumps.empty() ? json() : dumps.back()["level"]);
  };
  // One input changes at a time: b differs from a only in the seed, c only in the date.
  const auto a = play("2026-12-31", 1), b = play("2026-12-31", 99), c = play("2027-01-01", 1);
  EXPECT_EQ(a.second["number"], dailyLevel(20261231, 3, 50));
  EXPECT_EQ(a.first, b.first) << "the day's course and enemy come from the date, not the run's seed";
  EXPECT_EQ(a.second, b.second);
  EXPECT_NE(a.second, c.second) << "the next day is another level";
}

TEST(DailyCli, AWinIsTheDaysBestAndNextLevelGoesBackToTheLadder) {
  const auto prefs = test::scratch("daily-win") / "prefs.json";
  // The ladder starts at level 5, a number the checks below can recognise both in the saved
  // counter and in the level being played.
  std::ofstream(prefs) << R"({"LevelCount": 5})";
  const auto r =
      test::runCli("at 60 dump\nat 60.1 quit\n",
                   "--daily 2026-12-31 --autoplay expert --seed 1 --prefs '" + prefs.string() + "'", "daily-win");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The preferences are read from disk after the run has ended, so these checks cover what was
  // really saved.
  const Prefs p(prefs);
  EXPECT_GE(dailyBest(p, 20261231), 1) << "this daily is won by the expert player";
  EXPECT_EQ(p.getInt("LevelCount"), 5) << "a daily never moves the ladder's counter";
  // Goes through all the saved keys, since a daily win wrongly kept as a ladder win could stand
  // under whatever level number the day chose.
  for (const auto& [k, v] : p.entries()) {
    EXPECT_FALSE(k.starts_with("Stars.")) << k;
  }
  const auto dumps = r.dumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["level"]["number"], 5) << "Next level after the daily plays the ladder's level";
  EXPECT_EQ(dumps[0]["progress"]["daily"]["playing"], false);
  EXPECT_EQ(dumps[0]["progress"]["daily"]["best"], dailyBest(p, 20261231));
}

TEST(DailyCli, TheMenusButtonsOpenTheMapAndPlayTheDaily) {
  const auto prefs = test::scratch("daily-menu") / "prefs.json";
  std::ofstream(prefs) << R"({"LevelCount": 3, "Stars.1": 3})";
  const auto r = test::runCli(
      "at 4.0 click Levels\nat 4.1 dump\nat 4.2 click LevelsClose\nat 4.3 click Daily\nat 5 dump\nat 5.1 quit\n",
      "--seed 1 --prefs '" + prefs.string() + "'", "daily-menu");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto dumps = r.dumps();
  ASSERT_EQ(dumps.size(), 2u);
  const json& map = dumps[0];
  EXPECT_TRUE(test::uiShown(map, "LevelMapPanel") && test::uiShown(map, "MapRow1"));
  EXPECT_EQ(map["ui"]["MapLevel"], "1") << "the lowest row shows level 1 for a player at level 3";
  // Level 1 has its saved three stars; level 2 has no key but lies under the counter of 3, so it
  // counts as won with one star; level 3 is still to be won.
  EXPECT_EQ(map["progress"]["stars"], json::parse(R"({"1": 3, "2": 1, "3": 0})"));
  EXPECT_TRUE(map["progress"]["nextBoss"].is_number());
  const json& daily = dumps[1];
  EXPECT_EQ(daily["progress"]["daily"]["playing"], true);
  // No date is given to this run, so the level is compared with the one the dump itself names for
  // the day, not with a fixed number.
  EXPECT_EQ(daily["level"]["number"], daily["progress"]["daily"]["level"]);
  EXPECT_FALSE(test::uiShown(daily, "LevelMapPanel"));
}

}  // namespace
