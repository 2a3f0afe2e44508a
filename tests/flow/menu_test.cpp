// Menu and level flow: the level counter in the preferences store, Play, the settings toggles, reloads.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/Game.h"

using namespace bb;
using bb::test::Game;

namespace {

// Each test starts the whole game on a preferences file of its own, calls the menu's methods
// directly, steps frames and then reads the label, the shared flags, the entities and the file.
// The file is removed before and after a test, so a stored count comes from that test alone. A
// call that reloads the level is followed by two frames before the new scene is read, while checks
// placed before those frames see what the call did by itself.
struct MenuFixture : ::testing::Test {
  std::filesystem::path prefsFile;
  void SetUp() override {
    // The process id and the test's name together keep tests that run at the same time in separate
    // processes from sharing a counter.
    prefsFile = std::filesystem::temp_directory_path() /
                ("bb-menu-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
    std::filesystem::remove(prefsFile);
  }
  void TearDown() override { std::filesystem::remove(prefsFile); }
  // A game whose level scene starts with the given stored counter (none when negative).
  std::unique_ptr<Game> game(int stored = -1) {
    // A negative value leaves the key absent, which is a different start from a stored 0.
    if (stored >= 0) {
      Prefs(prefsFile).setInt("LevelCount", stored);
    }
    auto g = std::make_unique<Game>(1, 60, kSplashScene);
    // The store is opened after the counter was written and handed over before the level scene
    // starts, so that scene reads this file's count.
    g->engine.setPrefs(Prefs(prefsFile));
    g->engine.startScene(kLevelScene);
    g->frames(2);
    return g;
  }
  static std::string label(Game& g) { return g.menu().LevelText->text; }
  // The entity's own active flag, whether or not its panel is open.
  static bool switchedOn(Game& g, const char* name) {
    // An unknown name also gives false, so a false alone does not prove that the icon exists. The
    // four icon names used below are each expected true in one test and false in another.
    for (Entity* e : g.scene().entities()) {
      if (e->name() == name) {
        return e->activeSelf();
      }
    }
    return false;
  }
};

TEST_F(MenuFixture, LevelCounterShowsStoredValueAndNextLevelStoresIt) {
  struct Case {
    int stored;
    const char* shown;
    int afterNext;
  };
  // A missing count and a stored 0 both show as 1 and go on to 2; a stored 7 shows as 7 and goes
  // on to 8.
  for (const Case c : {Case{-1, "1", 2}, Case{0, "1", 2}, Case{7, "7", 8}}) {
    // The case before leaves its raised count behind, 2 after the first one.
    std::filesystem::remove(prefsFile);
    auto g = game(c.stored);
    EXPECT_EQ(label(*g), c.shown) << c.stored;
    g->menu().Retry();
    g->frames(2);
    EXPECT_EQ(label(*g), c.shown) << "Retry keeps the count";
    g->menu().NextLevel();
    g->frames(2);
    // A new store opened on the path shows that the count reached the file and not just the
    // running game's memory.
    EXPECT_EQ(Prefs(prefsFile).getInt("LevelCount"), c.afterNext);
    EXPECT_EQ(label(*g), std::to_string(c.afterNext));
  }
}

TEST_F(MenuFixture, TwoNextLevelsInOneFrameRaiseTheCountTwice) {
  auto g = game(3);
  g->menu().NextLevel();
  // No frame runs between the calls, so the second has to build on the first one's result, 3 to 4
  // to 5, while the label still shows 3.
  g->menu().NextLevel();
  g->frames(2);
  EXPECT_EQ(Prefs(prefsFile).getInt("LevelCount"), 5);
  EXPECT_EQ(label(*g), "5");
}

TEST_F(MenuFixture, PlayStartsTheLevelAndAReloadStopsItButKeepsTheSettings) {
  auto g = game();
  // A hidden entity is not found by name, so null means not shown. The scene is fetched anew on
  // each call, which keeps this usable after the reload.
  auto shown = [&](const char* name) { return g->scene().findByName(name) != nullptr; };
  EXPECT_TRUE(shown("Tutorial"));
  EXPECT_FALSE(shown("LevelCount"));
  // Both settings are moved away from their starting 1, so a reload that reset them would be
  // noticed.
  g->menu().VibrationOff();
  g->menu().VolumeOff();
  g->play();
  EXPECT_TRUE(g->shared().MenuManager.StartGameBool);
  EXPECT_TRUE(g->shared().EnemyAI.enemyjump);
  EXPECT_FALSE(shown("Tutorial"));
  EXPECT_FALSE(shown("TutorialText"));
  EXPECT_FALSE(shown("SettingsButtonOn"));
  // The two runs bracket the counter's appearance: still hidden after 0.95 s, shown by 1.05 s.
  g->run(0.95);
  EXPECT_FALSE(shown("LevelCount"));
  g->run(0.1);
  EXPECT_TRUE(shown("LevelCount"));
  g->menu().Retry();
  g->frames(2);
  EXPECT_FALSE(g->shared().MenuManager.StartGameBool);
  EXPECT_EQ(g->shared().MenuManager.vibrat, 0);
  EXPECT_EQ(g->shared().MenuManager.soundon, 0);
  // "vibOn" is the icon that is active while the setting is 0, so the reloaded scene must have set
  // its icons from the kept values.
  EXPECT_TRUE(switchedOn(*g, "vibOn"));
  EXPECT_FALSE(switchedOn(*g, "vibOff"));
  EXPECT_TRUE(switchedOn(*g, "volumeOn"));
  EXPECT_FALSE(switchedOn(*g, "volumeOff"));
}

TEST_F(MenuFixture, AFreshRunHasBothSettingsAtOne) {
  auto g = game();
  EXPECT_EQ(g->shared().MenuManager.vibrat, 1);
  EXPECT_EQ(g->shared().MenuManager.soundon, 1);
  EXPECT_TRUE(switchedOn(*g, "vibOff"));
  EXPECT_TRUE(switchedOn(*g, "volumeOff"));
  EXPECT_FALSE(switchedOn(*g, "vibOn"));
  EXPECT_FALSE(switchedOn(*g, "volumeOn"));
}

TEST_F(MenuFixture, SettingsPanelOpensAndCloses) {
  auto g = game();
  g->menu().Settings();
  EXPECT_NE(g->scene().findByName("SettingsPanel"), nullptr);
  EXPECT_NE(g->scene().findByName("SettingsButtonOff"), nullptr);
  EXPECT_EQ(g->scene().findByName("StartObj"), nullptr);
  g->menu().SettingsClose();
  EXPECT_EQ(g->scene().findByName("SettingsPanel"), nullptr);
  EXPECT_NE(g->scene().findByName("StartObj"), nullptr);
}

TEST_F(MenuFixture, RetryAndNextLevelResetTheLaunchCycleFlags) {
  for (const char* op : {"Retry", "NextLevel"}) {
    auto g = game();
    auto& s = g->shared();
    s.CharacterSpawn.i = 4;
    s.CharacterSpawn.setAll(true);
    s.DragAndShoot.Delay = true;
    s.DragAndShoot.isShoot = true;
    s.RingScript.GameOver = true;
    s.CharacterSpawn.LeftChar2x = true;
    g->menu().invoke(op);
    // No frame has run since the call, so these resets are the menu method's own work and not an
    // effect of the reload.
    EXPECT_EQ(s.CharacterSpawn.i, 0) << op;
    EXPECT_FALSE(s.CharacterSpawn.Char1Bool || s.CharacterSpawn.Char6Bool) << op;
    EXPECT_FALSE(s.DragAndShoot.Delay) << op;
    EXPECT_FALSE(s.RingScript.GameOver) << op;
    g->frames(2);
    EXPECT_TRUE(s.DragAndShoot.isShoot) << op << ": kept across the reload";
    EXPECT_TRUE(s.CharacterSpawn.LeftChar2x) << op << ": kept across the reload";
  }
}

}  // namespace
