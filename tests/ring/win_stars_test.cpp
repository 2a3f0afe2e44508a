// Stars for a win: the rule as a table, and a whole autoplayed win through the command line that
// scores once, keeps the best in the preferences and shows it in the dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "content/MetaTuning.h"
#include "flow/Progress.h"
#include "ring/WinStars.h"
#include "tests/support/Cli.h"

using namespace bb;
using nlohmann::json;

namespace {

TEST(StarRule, HoldingTheRingAndAQuickWinEachAddAStar) {
  const StarRule rule{.holdBlue = 40, .fastSeconds = 45.0};
  struct Case {
    const char* name;
    int32_t lowestBlue;
    double seconds;
    int stars;
  } cases[] = {
      {"held and quick", 50, 30.0, 3},       {"on both edges", 40, 45.0, 3}, {"just under the hold", 39, 45.0, 2},
      {"just over the time", 40, 45.001, 2}, {"neither", 5, 90.0, 1},        {"came back from far down", -20, 200.0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(starsFor(rule, c.lowestBlue, c.seconds), c.stars) << c.name;
  }
}

// One launch of a crowd into an empty ring wins this seed's level (nothing presses Next level after).
TEST(WinStarsCli, AWinIsScoredOnceItsBestKeptAndOnlyABetterOneIsNew) {
  const auto prefs = test::scratch("win-stars") / "prefs.json";
  std::filesystem::remove(prefs);
  const std::string scenario =
      "at 3.5 click Play\nat 8.1 press Char0\nat 8.2 drag 0 -100\nat 8.3 drag 0 -100\nat 8.5 release\n"
      "at 30 dump\nat 47 dump\nat 48 quit\n";
  const std::string args = "--seed 16 --prefs '" + prefs.string() + "'";
  for (const bool again : {false, true}) {
    SCOPED_TRACE(again ? "the same win again" : "the first win");
    const auto r = test::runCli(scenario, args, "win-stars");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto dumps = r.dumps();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_TRUE(dumps[0]["progress"]["win"].is_null());
    const json& win = dumps[1]["progress"]["win"];
    ASSERT_TRUE(win.is_object()) << dumps[1]["progress"];
    const int stars = win["stars"];
    EXPECT_EQ(stars, starsFor(tuning::kStarRule, win["lowestBlue"], win["seconds"]));
    EXPECT_EQ(win["best"], stars);
    EXPECT_EQ(win["newBest"], !again);
    EXPECT_EQ(dumps[1]["progress"]["stars"]["1"], stars);
    EXPECT_EQ(bestStars(Prefs(prefs), 1), stars);
    const auto& shown = dumps[1]["ui"]["shown"];
    auto isShown = [&](const char* name) { return std::find(shown.begin(), shown.end(), name) != shown.end(); };
    EXPECT_TRUE(isShown("NextLevelPanel") && isShown("Star1") && isShown("Star3"));
    EXPECT_EQ(isShown("NewBest"), !again);
  }
}

}  // namespace
