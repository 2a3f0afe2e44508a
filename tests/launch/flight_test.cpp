// The launcher's tuning in the real level, with physics: a drag straight down on the launch
// character's screen position sends it along +z, the aimed drag comes down on the player's slot line,
// and the arc shown while dragging is the flight that follows.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "content/CharacterTuning.h"
#include "content/CourseTuning.h"
#include "content/Layout.h"
#include "launch/DrawTrajectory.h"
#include "platform/Camera.h"
#include "platform/Effects.h"
#include "tests/support/Game.h"

using namespace bb;

namespace {

struct Flight {
  bool tookOff = false;           // became "Player2"
  std::optional<Vec3> comesDown;  // where its feet first reach the boards' top after the apex
  std::vector<Vec3> arc;          // the preview shown just before the release
};

Entity* launchCharacter(test::Game& g) {
  for (Entity* e : g.scene().entities()) {
    if (!e->destroyPending() && e->name() == "Char0" && e->tag().starts_with("Player")) {
      return e;
    }
  }
  return nullptr;
}

// Plays, waits for the launch character, drags it `pixels` straight down and follows its flight.
Flight fly(float pixels) {
  test::Game g(5);
  g.frames(2);  // the menu starts before Play counts
  g.play();
  g.frames(3);
  Flight f;
  Entity* c = launchCharacter(g);
  Camera* cam = g.scene().first<Camera>();
  if (!c || !cam) {
    return f;
  }
  const EntityRef ref(c);
  Vec2 px;
  if (!cam->worldToScreen(c->position(), g.engine.screenSize(), px)) {
    return f;
  }
  g.engine.pointerPress(px);
  g.frame();
  g.engine.pointerMove(px - Vec2(0.0f, pixels));
  g.frames(3);
  f.arc = c->get<LineRenderer>()->points();
  g.engine.pointerRelease(px - Vec2(0.0f, pixels));
  g.frame();
  float apexY = -1e9f;
  bool falling = false;
  for (int k = 0; k < 60 * 4 && ref; ++k) {
    g.frame();
    Entity* e = ref.get();
    if (!e) {
      break;
    }
    f.tookOff |= e->compareTag("Player2");
    const Vec3 p = e->position();
    if (p.y < apexY) {
      falling = true;
    }
    apexY = std::max(apexY, p.y);
    const float feet = p.y - tuning::kCharacterHeight * 0.5f;
    if (falling && feet <= tuning::kBoardTop + 0.05f) {
      f.comesDown = p;
      break;
    }
  }
  return f;
}

TEST(Flight, TheAimedDragComesDownOnThePlayersSlotLine) {
  const Flight f = fly(tuning::kAimDragPixels);
  EXPECT_TRUE(f.tookOff);
  ASSERT_TRUE(f.comesDown);
  EXPECT_NEAR(f.comesDown->z, layout::kPlayerSlotZ, 1.0f);
  EXPECT_NEAR(f.comesDown->x, layout::kPlayerMiddleSlot.x, 0.05f);
  // The board there is long enough to take a somewhat shorter or longer drag as well.
  EXPECT_LT(std::abs(f.comesDown->z - layout::kPlayerSlotZ), tuning::kBoardSize.z * 0.5f - 1.0f);
}

TEST(Flight, ALongerDragFliesFurtherAndTheArcShowsWhere) {
  std::optional<float> previous;
  // Drags from 200 to 280 pixels all come down on the middle board (and their arcs reach it: the
  // arc runs for one and a half times its flight back to the pad's height, so a short one ends above).
  for (float pixels : {200.0f, 240.0f, 280.0f}) {
    SCOPED_TRACE(pixels);
    const Flight f = fly(pixels);
    EXPECT_TRUE(f.tookOff);
    ASSERT_TRUE(f.comesDown);
    EXPECT_LT(std::abs(f.comesDown->z - layout::kPlayerSlotZ), tuning::kBoardSize.z * 0.5f);
    if (previous) {
      EXPECT_GT(f.comesDown->z, *previous + 0.5f);
    }
    previous = f.comesDown->z;
    // The preview is the flight: where the character comes down, the arc passes at its height.
    std::optional<float> arcY;
    for (size_t k = 1; k < f.arc.size(); ++k) {
      const Vec3 a = f.arc[k - 1], b = f.arc[k];
      if (a.z <= f.comesDown->z && f.comesDown->z <= b.z && b.z > a.z) {
        arcY = a.y + (b.y - a.y) * (f.comesDown->z - a.z) / (b.z - a.z);
      }
    }
    ASSERT_TRUE(arcY) << "the arc reaches the boards";
    EXPECT_NEAR(*arcY, f.comesDown->y, 0.1f);
  }
}

}  // namespace
