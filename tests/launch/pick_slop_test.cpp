// A press near the small launch character counts as a press on it: within a thumb's width (48 dp,
// scaled with the window like the UI) of its drawn box, on every window shape; farther off it does
// not, and a press on the character itself is taken as before.
#include <gtest/gtest.h>

#include <string>

#include "content/InputTuning.h"
#include "platform/Camera.h"
#include "platform/UiLayout.h"
#include "tests/support/Game.h"

using namespace bb;

namespace {

struct SlopCase {
  const char* name;
  Vec2 screen;
  Vec2 dp;  // from the character's screen position, density-independent pixels (y up)
  bool grabs;
};

class PickSlop : public ::testing::TestWithParam<SlopCase> {};

TEST_P(PickSlop, APressBesideTheLaunchCharacterGrabsItWithinAThumbsWidth) {
  const SlopCase& c = GetParam();
  test::Game g(5);
  g.engine.setScreenSize(c.screen);
  g.frames(2);
  g.play();
  g.frames(3);
  Entity* who = nullptr;
  for (Entity* e : g.scene().entities()) {
    if (e->name() == "Char0" && e->compareTag("Player")) {
      who = e;
    }
  }
  ASSERT_NE(who, nullptr);
  Vec2 at;
  ASSERT_TRUE(g.scene().first<Camera>()->worldToScreen(who->position(), c.screen, at));
  const float pixelsPerDp = tuning::kPickSlop / 48.0f * UiLayout::fit(c.screen).scale;
  g.engine.pointerPress(at + c.dp * pixelsPerDp);
  g.frame();
  EXPECT_EQ(g.engine.pointerTarget() == who, c.grabs);
  g.engine.pointerRelease(at + c.dp * pixelsPerDp);
  g.frame();
}

// The character is about 12 dp wide and 30 tall around its position: a press 40 dp to a side is
// within 48 dp of its box, 80 dp is not.
INSTANTIATE_TEST_SUITE_P(Launch, PickSlop,
                         ::testing::Values(SlopCase{"on_it", {540, 960}, {0, 0}, true},
                                           SlopCase{"beside", {540, 960}, {40, 0}, true},
                                           SlopCase{"below", {540, 960}, {0, -55}, true},
                                           SlopCase{"far_beside", {540, 960}, {80, 0}, false},
                                           SlopCase{"landscape_beside", {1280, 720}, {-40, 0}, true},
                                           SlopCase{"landscape_far", {1280, 720}, {-90, 0}, false},
                                           SlopCase{"tall_beside", {400, 1000}, {40, 10}, true},
                                           SlopCase{"tall_far", {400, 1000}, {0, 110}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
