// The unlock screen through the real command line: its buttons clicked by name, the choice kept in
// the preferences at once, a locked reward refused, and what the dump shows of the track.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "flow/Progress.h"
#include "tests/support/Cli.h"

using namespace bb;
using nlohmann::json;

namespace {

TEST(LooksCli, ButtonsByNameChooseAnEarnedRewardAndRefuseALockedOne) {
  const auto prefs = test::scratch("looks-cli") / "prefs.json";
  std::ofstream(prefs) << R"({"LevelCount": 4})";  // three levels won: 6 points, MINT and CAP earned
  const auto r = test::runCli(
      "at 4.0 click Looks\nat 4.1 dump\nat 4.2 click ChooseLook1\nat 4.3 click ChooseLook3\n"
      "at 4.4 click LooksClose\nat 4.5 dump\nat 4.6 click Play\nat 5 dump\nat 5.1 quit\n",
      "--seed 1 --prefs '" + prefs.string() + "'", "looks-cli");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto dumps = r.dumps();
  ASSERT_EQ(dumps.size(), 3u);
  const json& open = dumps[0];
  EXPECT_TRUE(test::uiShown(open, "LooksPanel") && test::uiShown(open, "ChooseLook15"));
  EXPECT_FALSE(test::uiShown(open, "Play"));
  EXPECT_EQ(open["progress"]["points"], 6);
  EXPECT_EQ(open["progress"]["rewards"], 2);
  EXPECT_EQ(open["progress"]["nextReward"], 10);
  EXPECT_EQ(open["progress"]["looks"], json::parse(R"({"Colour": null, "Hat": null, "Trail": null})"));
  const json& closed = dumps[1];
  EXPECT_FALSE(test::uiShown(closed, "LooksPanel"));
  EXPECT_TRUE(test::uiShown(closed, "Play") && test::uiShown(closed, "Looks"));
  EXPECT_EQ(closed["progress"]["looks"], json::parse(R"({"Colour": "MINT", "Hat": null, "Trail": null})"));
  EXPECT_EQ(Prefs(prefs).getInt("Look.Colour"), 1);
  EXPECT_FALSE(Prefs(prefs).hasKey("Look.Trail"));
  EXPECT_FALSE(test::uiShown(dumps[2], "Looks")) << "the menu's buttons leave with Play";
}

}  // namespace
