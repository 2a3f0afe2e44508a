// The card that introduces a new kind: shown when play starts, once per player for each kind the
// level brings that the player has not been shown, each until pressed away or for its time, and
// never in the way of the launch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "flow/IntroCard.h"
#include "flow/Progress.h"
#include "platform/Prefs.h"
#include "tests/support/Game.h"

using namespace bb;
using bb::test::Game;

namespace {

struct IntroGame : Game {
  explicit IntroGame(const Prefs& prefs = Prefs()) {
    engine.setPrefs(prefs);
    engine.loadScene(kLevelScene);  // the level again, now with these preferences
    frames(2);                      // loaded, then started
    card().intros = {{"gate", "NEW: x3 GATE!"}, {"bumper", "NEW: BUMPER!"}};
    card().showSeconds = 2.0;
  }
  IntroCard& card() { return *scene().first<IntroCard>(); }
  Entity& cardEntity() { return *card().Card.get(); }
  bool shown() { return cardEntity().activeInHierarchy(); }
  std::string text() { return card().CardText.get()->text; }
};

TEST(IntroCard, EachNewKindInTurnOncePerPlayer) {
  IntroGame g;
  g.run(1.0);
  EXPECT_FALSE(g.shown()) << "nothing before Play";
  g.play();
  g.frame();
  ASSERT_TRUE(g.shown());
  EXPECT_EQ(g.text(), "NEW: x3 GATE!");
  EXPECT_TRUE(introSeen(g.engine.prefs(), "gate")) << "counts as shown when it appears";
  EXPECT_FALSE(introSeen(g.engine.prefs(), "bumper"));
  g.run(1.9);
  EXPECT_TRUE(g.shown()) << "still within its time";
  g.run(0.2);
  ASSERT_TRUE(g.shown());
  EXPECT_EQ(g.text(), "NEW: BUMPER!") << "the next kind follows";
  g.run(2.1);
  EXPECT_FALSE(g.shown());

  // The same player on another level (or another run) that brings both kinds again: no card.
  IntroGame again(g.engine.prefs());
  again.play();
  again.run(3.0);
  EXPECT_FALSE(again.shown());
  EXPECT_EQ(again.card().showing(), "");
}

TEST(IntroCard, APressTakesItAwayAndTheNextFollows) {
  Prefs seen;
  markIntroSeen(seen, "gate");
  IntroGame g(seen);
  g.play();
  g.frame();
  ASSERT_TRUE(g.shown());
  EXPECT_EQ(g.text(), "NEW: BUMPER!") << "a kind already shown is passed over";
  EXPECT_TRUE(g.engine.clickButton("CloseIntro"));
  g.frame();
  EXPECT_FALSE(g.shown());
  g.run(3.0);
  EXPECT_FALSE(g.shown());
}

TEST(IntroCard, TheLaunchGoesOnUnderIt) {
  IntroGame g;
  g.play();
  Vec2 px;
  ASSERT_TRUE(g.runUntil([&] { return readyLauncher(g.engine, px) != nullptr; }, 5.0));
  g.card().showSeconds = 60.0;
  ASSERT_TRUE(g.shown());
  Entity* launcher = readyLauncher(g.engine, px);
  g.engine.pointerPress(px);
  g.frame();
  EXPECT_EQ(g.engine.pointerTarget(), launcher) << "the press reaches the launch character";
  g.engine.pointerMove(px + Vec2(0.0f, -200.0f));
  g.run(0.3);
  g.engine.pointerRelease(px + Vec2(0.0f, -200.0f));
  EXPECT_TRUE(g.runUntil([&] { return g.scene().findWithTag("Player2") != nullptr; }, 3.0)) << "and it flies";
  EXPECT_TRUE(g.shown());
}

}  // namespace
