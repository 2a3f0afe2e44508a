// The bars in the real level scene: the sliders' smoothing, the bar steps of a side that holds the
// ring alone (51 of them to the end, at any frame rate from 30 up), the fireworks latch, the loss and
// win checks that repeat every frame at 100, and the timing of both end-of-level sequences.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "flow/Outcome.h"
#include "flow/Settings.h"
#include "platform/NavAgent.h"
#include "ring/Enemy.h"
#include "ring/PLAYERAI.h"
#include "ring/RingBar.h"
#include "tests/support/Game.h"

using namespace bb;

namespace {

// Test rig around one running level scene. The trace sink is attached before the first frame, so
// events from that frame on can be counted. The helpers look the bars and entities up again on
// every call instead of keeping pointers, and times are read from the engine's own clock, so
// durations count simulated seconds.
struct Level {
  test::Game game;
  std::ostringstream trace;
  explicit Level(int fps = 60) : game(1, fps) {
    game.engine.trace().setSink(&trace);
    game.frame();  // starts the ring and the bars
  }
  RingBar& bar() { return *game.scene().first<RingBar>(); }
  Slider& blue() { return *bar().BlueBar.get(); }
  Slider& red() { return *bar().RedBar.get(); }
  // Returns the first entity with that name. A missing name is recorded as a test failure and then
  // aborts, because there is no entity a reference could be returned to.
  Entity& path(const char* name) {
    for (Entity* e : game.scene().entities()) {
      if (e->name() == name) {
        return *e;
      }
    }
    ADD_FAILURE() << "no entity " << name;
    std::abort();
  }
  // Asks for activity in the hierarchy, so an entity under an inactive parent counts as inactive
  // even if its own flag is set.
  bool active(const char* name) { return path(name).activeInHierarchy(); }
  // A fighter without a body: it only searches and schedules bar steps.
  Entity& fighter(bool enemy) {
    Entity& e = game.engine.create(enemy ? "Red" : "Blue");
    e.setTag(enemy ? "EnemyFighter" : "PlayerFighter");
    e.setPosition({0.0f, 3.0f, 0.0f});
    if (enemy) {
      e.add<Enemy>();
    } else {
      e.add<PLAYERAI>();
    }
    e.add<NavAgent>();
    return e;
  }
  // Counts trace lines holding the exact text "event":"<name>", without spaces, at one per line at
  // most. It rereads the whole trace, so the result is the total since the level started, not
  // since the last call.
  size_t traced(const char* event) const {
    std::istringstream in(trace.str());
    size_t n = 0;
    for (std::string line; std::getline(in, line);) {
      n += line.find(std::string("\"event\":\"") + event + "\"") != std::string::npos;
    }
    return n;
  }
  double now() const { return game.engine.time().time; }
};

TEST(RingBar, StartsAtFiftyAndEachSliderClosesItsShareOfTheGap) {
  struct Case {
    int fps;
    float smoothing;
  } cases[] = {{60, 5.0f}, {30, 5.0f}, {120, 5.0f}, {60, 100.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    Level level(c.fps);
    EXPECT_EQ(level.blue().value(), 50.0f);
    EXPECT_EQ(level.red().value(), 50.0f);
    level.bar().smoothing = c.smoothing;
    level.bar().mavıcan = 51;
    level.bar().kırmızıcan = 49;
    level.game.frame();
    // The comparisons below are exact, so the frame time is narrowed to float before the
    // multiplication; another order of rounding could differ in the last bit.
    const float t = std::min(1.0f, c.smoothing * float(1.0 / c.fps));
    EXPECT_EQ(level.blue().value(), 50.0f + (51.0f - 50.0f) * t);
    EXPECT_EQ(level.red().value(), 50.0f + (49.0f - 50.0f) * t);
    if (t >= 1.0f) {
      EXPECT_EQ(level.blue().value(), 51.0f);
    }
  }
}

// From 50 each, 50 steps bring the health values to 100 and 0, which still leaves the slider
// short. The 51st makes them 101 and -1, and only a target beyond 100 carries the slider to its
// end.
TEST(RingBar, ASideAloneReachesTheEndAfterFiftyOneSteps) {
  for (const int fps : {30, 60, 120}) {
    SCOPED_TRACE(fps);
    Level level(fps);
    level.fighter(false);
    const double start = level.now();
    float settled = 0.0f;
    ASSERT_TRUE(level.game.runUntil(
        [&] {
          // Keeps the highest slider value seen while the health is exactly 100, to show below
          // that this step alone does not finish the level.
          if (level.bar().mavıcan == 100) settled = std::max(settled, level.blue().value());
          return level.blue().value() == 100.0f;
        },
        40.0));
    EXPECT_EQ(level.traced("bar"), 51u);
    EXPECT_EQ(level.bar().mavıcan, 101);
    EXPECT_EQ(level.bar().kırmızıcan, -1) << "the health values are not bounded; their sum stays 100";
    EXPECT_LT(settled, 100.0f) << "a health of 100 leaves the slider short of it";
    // One step per wait of 0.5 s rounded up to whole frames, plus one frame; the slider then needs a
    // few frames to cross 100.
    const double period = (std::ceil(0.5 * fps - 1e-9) + 1.0) / fps;
    // At 60 fps a period is 31/60 s, so 51 of them take 26.35 s. At 30 fps it is 16/30 s, 27.2 s
    // in all, and at 120 fps 61/120 s, about 25.9 s. That is why the fixed window of 26 to 27 s is
    // checked at 60 fps alone.
    EXPECT_GE(level.now() - start, 51 * period);
    EXPECT_LE(level.now() - start, 51 * period + 0.2);
    if (fps == 60) {
      EXPECT_GE(level.now() - start, 26.0);
      EXPECT_LE(level.now() - start, 27.0);
    }
  }
}

// Floats just below 100 lie about 0.0000076 apart. With smoothing 5 at 60 fps a frame adds a
// twelfth of the gap, and once that is under half this spacing the sum rounds back to the old
// value, so the slider stalls.
TEST(RingBar, AHealthOfExactlyOneHundredNeverEndsTheLevel) {
  // The step towards 100 falls below a float's resolution just under it.
  for (const int fps : {30, 60}) {
    SCOPED_TRACE(fps);
    Level level(fps);
    level.bar().mavıcan = 100;
    level.bar().kırmızıcan = 0;
    // No fighter is in the ring, so no bar step disturbs the values set above, and 30 s is ample
    // for the slider to stall.
    level.game.run(30.0);
    EXPECT_LT(level.blue().value(), 100.0f);
    EXPECT_GT(level.blue().value(), 99.9999f);
    EXPECT_FALSE(level.active("Konfeti"));
    EXPECT_FALSE(level.game.engine.state<LevelOutcome>().decided);
    level.bar().mavıcan = 101;  // the next step passes 100 and the slider is clamped at its end
    level.game.frame();
    EXPECT_EQ(level.blue().value(), 100.0f);
    EXPECT_TRUE(level.active("Konfeti"));
  }
}

TEST(RingBar, WinSequenceConfettiAtOnceCameraAtOneSecondPanelAtFiveAndAHalf) {
  Level level;
  level.fighter(false);
  ASSERT_TRUE(level.game.runUntil([&] { return level.blue().value() == 100.0f; }, 40.0));
  const double won = level.now();
  for (const char* k : {"Konfeti", "Konfeti2", "Konfeti3"}) {
    EXPECT_TRUE(level.active(k)) << k;
  }
  // A win keeps the play camera for another second while the confetti runs; a loss switches in the
  // very frame the slider reaches 100.
  EXPECT_TRUE(level.active("Camera"));
  EXPECT_FALSE(level.active("CameraAnimWin"));
  EXPECT_TRUE(level.game.shared().RingScript.GameOver);
  EXPECT_FALSE(level.game.shared().MenuManager.StartGameBool);
  EXPECT_FALSE(level.active("CloseDragPanel"));
  EXPECT_FALSE(level.active("StartObj"));
  const LevelOutcome& o = level.game.engine.state<LevelOutcome>();
  EXPECT_TRUE(o.decided);
  EXPECT_EQ(o.winner, "player");

  ASSERT_TRUE(level.game.runUntil([&] { return level.active("CameraAnimWin"); }, 3.0));
  EXPECT_NEAR(level.now() - won, 1.0, 1e-6);
  EXPECT_FALSE(level.active("Camera"));
  EXPECT_FALSE(level.active("NextLevelPanel"));
  ASSERT_TRUE(level.game.runUntil([&] { return level.active("NextLevelPanel"); }, 6.0));
  // Counted from the win, not from the camera change: the panel comes 4.5 s after the end camera.
  EXPECT_NEAR(level.now() - won, 5.5, 1e-6);
  EXPECT_FALSE(level.active("GameOverPanel"));
  // The win check has run on every frame since the slider reached 100, some 330 frames at 60 fps,
  // yet a single record may appear.
  EXPECT_EQ(level.traced("outcome"), 1u) << "the outcome is recorded once";
}

TEST(RingBar, LossSequenceCameraAtOncePanelAtOneAndAHalfAndNoGameOver) {
  Level level;
  level.fighter(true);
  ASSERT_TRUE(level.game.runUntil([&] { return level.red().value() == 100.0f; }, 40.0));
  const double lost = level.now();
  EXPECT_EQ(level.traced("bar"), 51u);
  EXPECT_TRUE(level.active("CameraAnimWin"));
  EXPECT_FALSE(level.active("Camera"));
  EXPECT_FALSE(level.active("Konfeti"));
  EXPECT_FALSE(level.game.shared().MenuManager.StartGameBool);
  EXPECT_FALSE(level.active("CloseDragPanel"));
  EXPECT_FALSE(level.active("StartObj"));
  ASSERT_TRUE(level.game.runUntil([&] { return level.active("GameOverPanel"); }, 3.0));
  EXPECT_NEAR(level.now() - lost, 1.5, 1e-6);
  EXPECT_FALSE(level.game.shared().RingScript.GameOver) << "only a win sets it";
  EXPECT_FALSE(level.active("NextLevelPanel"));
  EXPECT_EQ(level.game.engine.state<LevelOutcome>().winner, "enemy");
}

// Uses a loss because its camera changes at once, so the movement can be measured from the first
// frame of the end shot.
TEST(RingBar, TheEndShotCirclesTheRingAndHoldsStillWithReducedMotion) {
  for (const bool calm : {false, true}) {
    Level level;
    level.game.engine.state<PlayerSettings>().reducedMotion = calm;
    level.fighter(true);
    ASSERT_TRUE(level.game.runUntil([&] { return level.active("CameraAnimWin"); }, 40.0));
    const Vec3 at = level.path("CameraAnimWin").position();
    const Quat facing = level.path("CameraAnimWin").rotation();
    level.game.run(2.0);
    const float moved = glm::length(level.path("CameraAnimWin").position() - at);
    if (calm) {
      EXPECT_EQ(moved, 0.0f) << "a calm screen cuts to the end shot and holds it";
      EXPECT_EQ(level.path("CameraAnimWin").rotation(), facing);
    } else {
      EXPECT_GT(moved, 0.5f) << "the end shot circles the ring";
    }
    // The 2 s run above already covers the panel's 1.5 s delay; this shows that holding the camera
    // still does not hold up the rest of the sequence.
    ASSERT_TRUE(level.game.runUntil([&] { return level.active("GameOverPanel"); }, 3.0)) << "calm " << calm;
  }
}

TEST(RingBar, EveryFrameAtTheEndStartsOneMoreSequenceAndRepeatsItsWrites) {
  Level level;
  // Values far past the end, still summing to 100, finish the level without a fighter. The slider
  // arrives in a few frames: with smoothing 5 at 60 fps it goes 50, 62.5, 74, 84.5, 94.1 and then
  // 100, clamped.
  level.bar().mavıcan = 200;
  level.bar().kırmızıcan = -100;
  ASSERT_TRUE(level.game.runUntil([&] { return level.blue().value() == 100.0f; }, 5.0));
  const double won = level.now();
  // Taken after the first sequence has started, as the baseline for the count below.
  const size_t routines = level.game.engine.liveRoutines();
  // Undoes two of the win's writes, so that a repeated write becomes visible.
  level.path("CloseDragPanel").setActive(true);
  level.game.shared().MenuManager.StartGameBool = true;
  level.game.frames(10);
  // One routine more per frame. The count is exact because 10 frames are far shorter than the
  // sequence's first wait of 1 s, so none has finished yet.
  EXPECT_EQ(level.game.engine.liveRoutines(), routines + 10);
  EXPECT_FALSE(level.active("CloseDragPanel")) << "written again";
  EXPECT_FALSE(level.game.shared().MenuManager.StartGameBool);
  // Leaving 100 stops new sequences but does not cancel the one on screen.
  level.bar().mavıcan = 50;
  ASSERT_TRUE(level.game.runUntil([&] { return level.blue().value() < 100.0f; }, 1.0));
  ASSERT_TRUE(level.game.runUntil([&] { return level.active("NextLevelPanel"); }, 6.0));
  // Still measured from the first frame at 100: the earliest sequence shows the panel, and the
  // later ones do not push it back.
  EXPECT_NEAR(level.now() - won, 5.5, 1e-6);
  EXPECT_EQ(level.traced("outcome"), 1u);
}

TEST(RingBar, FireworksPlayWhileThePlayerHoldsTheRingAlone) {
  test::Game game;
  auto* fireworks = game.find("Havaifısekmavi")->get<ParticleEffect>();
  auto* pinwheel = game.find("FirildakEffect")->get<ParticleEffect>();
  fireworks->play();  // whatever they did, the first frame stops them
  pinwheel->play();
  game.frame();
  EXPECT_FALSE(fireworks->isPlaying());
  EXPECT_FALSE(pinwheel->isPlaying());
  EXPECT_FALSE(game.shared().RingBar.fisek);
  EXPECT_FALSE(game.shared().RingBar.barboolhavaifısek);
  // Its constructor has already run the first frame, so the effects start out stopped here. Both
  // pointers must be fetched again, since the old ones belong to the other game.
  Level level;  // a fresh level for the fight
  fireworks = level.path("Havaifısekmavi").get<ParticleEffect>();
  pinwheel = level.path("FirildakEffect").get<ParticleEffect>();

  level.fighter(false);
  level.game.frames(2);
  EXPECT_TRUE(fireworks->isPlaying());
  EXPECT_TRUE(pinwheel->isPlaying());
  EXPECT_TRUE(level.game.shared().RingBar.fisek);
  fireworks->stop();  // the latch plays them once, not every frame
  level.game.frame();
  EXPECT_FALSE(fireworks->isPlaying());

  // An opponent ends the sole hold. The fireworks were stopped by hand above, so the pinwheel and
  // the flag are what can show the change.
  level.fighter(true);
  level.game.frames(2);
  EXPECT_FALSE(pinwheel->isPlaying());
  EXPECT_FALSE(level.game.shared().RingBar.fisek);
}

// The falls take the sides from 3 against 3 through 2-3, 2-2 and 1-2 to 1-1, so neither is empty
// at any point, and 20 s pass without a bar step.
TEST(RingBar, WhileBothSidesHaveFightersTheHealthValuesStay) {
  Level level;
  std::vector<EntityRef> blues, reds;
  for (int k = 0; k < 3; ++k) {
    blues.emplace_back(level.fighter(false));
    reds.emplace_back(level.fighter(true));
  }
  // Fighters fall one after another; one of each side stays.
  for (int round = 0; round < 2; ++round) {
    level.game.run(4.0);
    level.game.engine.destroy(blues[size_t(round)].get());
    level.game.run(3.0);
    level.game.engine.destroy(reds[size_t(round)].get());
  }
  level.game.run(6.0);
  EXPECT_EQ(level.bar().mavıcan, 50);
  EXPECT_EQ(level.bar().kırmızıcan, 50);
  EXPECT_EQ(level.traced("bar"), 0u);
  // With the last opponent gone the blue side is alone. Steps come roughly every half second, so 3
  // s leaves room for several.
  level.game.engine.destroy(reds[2].get());
  level.game.run(3.0);
  EXPECT_GT(level.bar().mavıcan, 50) << "alone now, the player's side scores";
}

}  // namespace
