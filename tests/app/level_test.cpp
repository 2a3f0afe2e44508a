// A whole level headless: from the splash to an outcome with the built-in player, then on through
// NextLevel into a second level, with the counter and the flags that survive a reload checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/AutoPlayer.h"
#include "flow/Outcome.h"
#include "tests/support/Game.h"

using namespace bb;

namespace {

// The shared flags that no start hook and no NextLevel step writes: they must come through a reload.
nlohmann::ordered_json keptAcrossReload(const SharedState& s) {
  auto j = s.toJson();
  j["MenuManager"].erase("StartGameBool");
  j.erase("CharacterSpawn");  // its counter and step flags are reset; the requests are checked below
  j.erase("EnemySpawn");
  j.erase("EnemyAI");
  j.erase("RandomTranbolin");
  j["RingBar"].erase("barboolhavaifısek");
  j["RingBar"].erase("fisek");
  j.erase("RingScript");
  j.erase("DrawTrajectory");
  j["DragAndShoot"].erase("Delay");
  // A bar-step wait cut short by the reload releases its side's mark.
  j["PLAYERAI"].erase("barbooldelay");
  j["Enemy"].erase("barbooldelay");
  return j;
}

TEST(WholeLevel, SplashToOutcomeAndOnToTheNextLevel) {
  const auto prefs = std::filesystem::temp_directory_path() / ("bb-level-" + std::to_string(::getpid()) + ".json");
  std::filesystem::remove(prefs);
  test::Game g(5, 60, kSplashScene);
  g.engine.setPrefs(Prefs(prefs));
  AutoPlayer player(g.engine, 5);
  g.engine.pointerStageHook = [&] { player.pointerStage(); };
  g.shared().MenuManager.vibrat = 0;  // chosen before the level: must survive the reload

  ASSERT_TRUE(g.runUntil([&] { return g.engine.sceneName() == kLevelScene; }, 4.0));
  auto& outcome = g.engine.state<LevelOutcome>();
  ASSERT_TRUE(g.runUntil([&] { return outcome.decided; }, 600.0)) << "no outcome in ten minutes of play";
  EXPECT_TRUE(outcome.winner == "player" || outcome.winner == "enemy");
  EXPECT_FALSE(g.shared().MenuManager.StartGameBool);
  EXPECT_EQ(g.shared().RingScript.GameOver, outcome.winner == "player");

  // The player has stopped; go on to the next level the way the panel's button does.
  g.engine.pointerStageHook = nullptr;
  const auto before = keptAcrossReload(g.shared());
  const auto requests = std::array{g.shared().CharacterSpawn.LeftChar2x, g.shared().CharacterSpawn.MiddleChar2x,
                                   g.shared().CharacterSpawn.RightChar2x};
  const double endedAt = g.engine.time().time;
  g.menu().NextLevel();
  g.frames(2);
  EXPECT_GT(g.engine.time().time, endedAt);
  EXPECT_EQ(Prefs(prefs).getInt("LevelCount"), 2);
  EXPECT_EQ(g.menu().LevelText->text, "2");
  EXPECT_EQ(keptAcrossReload(g.shared()).dump(), before.dump());
  EXPECT_EQ(g.shared().CharacterSpawn.LeftChar2x, requests[0]);
  EXPECT_EQ(g.shared().CharacterSpawn.MiddleChar2x, requests[1]);
  EXPECT_EQ(g.shared().CharacterSpawn.RightChar2x, requests[2]);
  EXPECT_FALSE(g.shared().MenuManager.StartGameBool);
  EXPECT_FALSE(g.shared().RingScript.GameOver);
  EXPECT_FALSE(g.shared().PLAYERAI.barbooldelay);
  EXPECT_FALSE(g.shared().Enemy.barbooldelay);
  EXPECT_EQ(g.shared().CharacterSpawn.i, 0);
  EXPECT_FALSE(outcome.decided) << "a new level starts undecided";

  // The second level plays too.
  g.engine.pointerStageHook = [&] { player.pointerStage(); };
  ASSERT_TRUE(g.runUntil([&] { return outcome.decided; }, 600.0));
  std::filesystem::remove(prefs);
}

// A level played by the built-in player with its trace kept, one frame at a time.
struct TracedPlay {
  std::ostringstream trace;
  test::Game game;
  AutoPlayer player;
  explicit TracedPlay(uint64_t seed) : game(seed), player(game.engine, seed) {
    game.engine.trace().setSink(&trace);
    game.engine.pointerStageHook = [this] { player.pointerStage(); };
  }
  bool over() { return game.engine.state<LevelOutcome>().decided || game.engine.time().time > 90.0; }
};

// Two games in one process share no state: a level played beside another (started earlier, frames
// interleaved) plays exactly as it does alone.
TEST(WholeLevel, TwoGamesSideBySidePlayAsEachAlone) {
  TracedPlay alone(5);
  while (!alone.over()) {
    alone.game.frame();
  }
  ASSERT_TRUE(alone.game.engine.state<LevelOutcome>().decided) << "the reference level reached no outcome";

  auto first = std::make_unique<TracedPlay>(9);
  first->game.frames(30);
  TracedPlay beside(5);
  while (!beside.over()) {
    beside.game.frame();
    if (!first->over()) {
      first->game.frame();
    }
  }
  EXPECT_EQ(beside.trace.str(), alone.trace.str());
  EXPECT_NE(first->trace.str(), alone.trace.str()) << "the other game plays its own level";
}

}  // namespace
