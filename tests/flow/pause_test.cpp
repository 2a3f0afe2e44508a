// The pause during play, through the real command line: the game's clock and world stand still
// under the panel, the settings and Retry work from it, and Resume goes on where it stopped.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/Cli.h"

using namespace bb::test;

namespace {

bool shown(const nlohmann::json& dump, const char* name) {
  for (auto& s : dump["ui"]["shown"]) {
    if (s == name) {
      return true;
    }
  }
  return false;
}

TEST(Pause, FreezesTheLevelUnderItsPanelAndResumesWhereItStopped) {
  auto r = runCli(
      "at 3.4 click Pause\n"  // not in play yet: no pause button
      "at 3.4 dump\n"
      "at 3.5 click Play\n"
      "at 6 click Pause\n"
      "at 6.1 dump\n"
      "at 6.5 press Char0\n"  // the world takes no presses while paused
      "at 6.6 drag 0 -200\n"
      "at 6.8 release\n"
      "at 7 click VibrationOff\n"
      "at 9 dump\n"
      "at 9.1 click Resume\n"
      "at 9.5 dump\n",
      "--seed 4 --until 9.6 --prefs " + (scratch("pause") / "p.json").string(), "pause");
  EXPECT_EQ(r.exitCode, 1) << r.err;  // the early click found nothing; the run still went to its end
  EXPECT_NE(r.err.find(":1: click Pause: no shown button"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1 scenario step failed"), std::string::npos) << r.err;
  auto d = r.dumps();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_FALSE(shown(d[0], "Pause"));
  EXPECT_FALSE(shown(d[0], "PausePanel"));

  const auto& paused = d[1];
  const auto& later = d[2];
  for (const char* n : {"PausePanel", "Resume", "Retry", "pauseVolumeOff", "pauseVibOff"}) {
    EXPECT_TRUE(shown(paused, n)) << n;
  }
  EXPECT_FALSE(shown(paused, "Pause"));
  EXPECT_FALSE(shown(paused, "DragHint")) << "the drag hint waits under the panel";
  // Three seconds on the program's clock, none on the game's: nothing spawned, moved or scored.
  EXPECT_EQ(later["t"], paused["t"]);
  EXPECT_GT(later["frame"].get<int>(), paused["frame"].get<int>() + 100);
  EXPECT_EQ(later["entities"].size(), paused["entities"].size());
  EXPECT_EQ(later["shared"]["CharacterSpawn"], paused["shared"]["CharacterSpawn"]);
  EXPECT_EQ(later["shared"]["EnemySpawn"], paused["shared"]["EnemySpawn"]);
  EXPECT_EQ(entityIn(later, "Char0")["position"], entityIn(paused, "Char0")["position"]);
  EXPECT_FALSE(later["shared"]["DragAndShoot"]["Delay"]) << "the press on the character was not taken";
  // The toggle is the menu's own: the setting changes and the panel's icon follows at once.
  EXPECT_EQ(later["shared"]["MenuManager"]["vibrat"], 0);
  EXPECT_TRUE(shown(later, "pauseVibOn"));
  EXPECT_FALSE(shown(later, "pauseVibOff"));

  const auto& resumed = d[3];
  EXPECT_FALSE(shown(resumed, "PausePanel"));
  EXPECT_TRUE(shown(resumed, "Pause"));
  const double ran = resumed["t"].get<double>() - later["t"].get<double>();
  EXPECT_NEAR(ran, 0.4, 1.0 / 30.0);
}

TEST(Pause, RetryFromThePanelReloadsTheLevelRunning) {
  auto r = runCli(
      "at 3.5 click Play\n"
      "at 8 key escape\n"  // Esc pauses as the button does
      "at 8.5 click Retry\n"
      "at 8.6 dump\n"
      "at 9.6 dump\n",
      "--seed 5 --until 9.7 --trace - --prefs " + (scratch("pause-retry") / "p.json").string(), "pause-retry");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto scenes = r.trace("scene");
  ASSERT_EQ(scenes.size(), 3u);  // splash, level, the reload
  auto d = r.dumps();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_FALSE(shown(d[0], "PausePanel"));
  EXPECT_FALSE(d[0]["shared"]["MenuManager"]["StartGameBool"]) << "a reloaded level waits for Play";
  EXPECT_TRUE(shown(d[0], "Play"));
  EXPECT_NEAR(d[1]["t"].get<double>() - d[0]["t"].get<double>(), 1.0, 1.0 / 30.0) << "the clock runs again";
}

// The built-in player (here the windowed game's pause on focus loss) resumes a pause; it once
// pressed the panel's Retry, which threw the level away.
TEST(Pause, TheBuiltInPlayerResumesAPauseInsteadOfRetrying) {
  auto r = runCli(
      "at 8 key escape\nat 11 dump\n",
      "--seed 5 --autoplay expert --until 12 --trace - --prefs " + (scratch("pause-autoplay") / "p.json").string(),
      "pause-autoplay");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.trace("scene").size(), 2u) << "splash and the level, no reload";
  auto d = r.dumps();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_FALSE(shown(d[0], "PausePanel"));
  EXPECT_TRUE(shown(d[0], "Pause"));
}

}  // namespace
