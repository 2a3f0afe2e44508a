// The launcher on the launch character: press, drag and release in each launcher state, the force
// opposite to the drag, the preview along it, the halt of the spawn sequence, the closing of the
// launcher. Hooks are called directly; nothing steps physics, so the force stays pending on the body.
#include <gtest/gtest.h>

#include <optional>

#include "launch/DragAndShoot.h"
#include "launch/DrawTrajectory.h"
#include "platform/Effects.h"
#include "tests/launch/LaunchScene.h"

using namespace bb;

namespace {

struct Launcher : ::testing::Test {
  test::LaunchScene s;
  Entity* c = nullptr;
  void SetUp() override {
    c = &s.clone("PlayerChar0");
    s.frame();  // onStart takes the body
    s.scene().findByName("CircularSimple")->get<Animator>()->setBool("Bar", true);
  }
  DragAndShoot& launcher() { return *c->get<DragAndShoot>(); }
  RigidBody& body() { return *c->get<RigidBody>(); }
  LineRenderer& line() { return *c->get<LineRenderer>(); }
  void press(Vec2 p) { launcher().onPointerDown({p}); }
  void drag(Vec2 p) { launcher().onPointerDrag({p}); }
  void release(Vec2 p) { launcher().onPointerUp({p}); }
  std::vector<Vec3> arcFor(Vec3 forceVector) {
    std::vector<Vec3> pts;
    DrawTrajectory::computeArc(forceVector, body().mass(), kFixedStep, -9.81f,
                               c->get<DrawTrajectory>()->_lineSegmentCount, c->position(), pts);
    return pts;
  }
};

TEST_F(Launcher, PressDragReleaseInEachLauncherState) {
  struct Case {
    const char* what;
    bool Delay, isShoot;
    float speed, forceMultiplier;
    Vec2 down, to;
    // expected
    std::optional<Vec3> preview;  // the force the preview was drawn for, none when nothing was drawn
    Vec3 force;
    bool closes;  // the release acts: isShoot and Delay set, spawn halted, "Bar" off
  };
  // clang-format off
  const Case cases[] = {  // one case a line
      {"drag 100 down, speed 10", false, false, 10, 10, {270, 500}, {270, 400}, Vec3(0, -1000, -1000), {0, 1000, 1000}, true},
      {"50 left 80 down, multiplier 2", false, false, 3, 2, {270, 500}, {220, 420}, Vec3(-100, -160, -160), {150, 240, 240}, true},
      {"drag up pushes down and back", false, false, 1, 1, {270, 500}, {270, 560}, Vec3(0, 60, 60), {0, -60, -60}, true},
      {"release where pressed", false, false, 10, 10, {270, 500}, {270, 500}, Vec3(0.0f), {0, 0, 0}, true},
      {"already shot: no arc, no force", false, true, 10, 10, {270, 500}, {270, 400}, std::nullopt, {0, 0, 0}, true},
      {"launch under way: all ignored", true, false, 10, 10, {270, 500}, {270, 400}, std::nullopt, {0, 0, 0}, false},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto& f = s.shared();
    f.DragAndShoot.Delay = k.Delay;
    f.DragAndShoot.isShoot = k.isShoot;
    f.CharacterSpawn.setAll(false);
    s.scene().findByName("CircularSimple")->get<Animator>()->setBool("Bar", true);
    body().clearPendingForce();
    line().setPositionCount(0);
    launcher().speed = k.speed;
    launcher().forceMultiplier = k.forceMultiplier;
    launcher().mousePressDownPos = Vec3(-1.0f);

    press(k.down);
    drag(k.to);
    if (k.preview) {
      EXPECT_EQ(line().points(), arcFor(*k.preview));
    } else {
      EXPECT_EQ(line().positionCount(), 0);
    }
    release(k.to);

    EXPECT_EQ(body().pendingForce(), k.force);
    EXPECT_EQ(f.DragAndShoot.Delay, k.closes || k.Delay);
    EXPECT_EQ(f.DragAndShoot.isShoot, k.closes || k.isShoot);
    EXPECT_TRUE(s.allSpawnFlags(k.closes));
    EXPECT_EQ(s.bar(), !k.closes);
    if (k.closes) {
      EXPECT_EQ(line().positionCount(), 0) << "the release hides the arc";
      EXPECT_EQ(launcher().mouseReleasePos, Vec3(k.to, 0.0f));
    } else {
      EXPECT_EQ(launcher().mousePressDownPos, Vec3(-1.0f)) << "a press while closed is not recorded";
    }
  }
}

TEST_F(Launcher, ASecondReleaseDoesNotPushAgain) {
  launcher().speed = 10;
  press({100, 500});
  release({100, 400});
  s.shared().DragAndShoot.Delay = false;  // reopened (a reset), but not re-armed
  press({100, 500});
  release({100, 200});
  EXPECT_EQ(body().pendingForce(), Vec3(0, 1000, 1000));
  EXPECT_TRUE(s.shared().DragAndShoot.Delay);
}

TEST_F(Launcher, AReleaseAfterReopeningUsesThePressRecordedBeforeItClosed) {
  launcher().speed = 1;
  press({100, 500});
  s.shared().DragAndShoot.Delay = true;
  press({300, 300});  // ignored: closed
  s.shared().DragAndShoot.Delay = false;
  release({100, 450});
  EXPECT_EQ(body().pendingForce(), Vec3(0, 50, 50));
}

TEST_F(Launcher, TheDragDrawsIntoTheLatestPreviewOnly) {
  Entity& later = s.clone("PlayerChar0", layout::kPlayerLaunchSpot + Vec3(3, 0, 0));
  press({100, 500});
  drag({100, 400});
  EXPECT_EQ(line().positionCount(), 0);
  EXPECT_GT(later.get<LineRenderer>()->positionCount(), 0);
  // With the latest preview gone, the drag draws nothing and nothing breaks.
  s.engine.destroy(&later);
  s.frame();
  drag({100, 300});
  release({100, 300});
  EXPECT_EQ(line().positionCount(), 0);
  EXPECT_TRUE(s.shared().DragAndShoot.isShoot);
}

}  // namespace
