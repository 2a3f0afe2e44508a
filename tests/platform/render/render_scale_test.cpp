// The scene scale chosen from frame times: down a step when frames stay over budget, back up when
// the next step would still fit, never flapping between two steps, and deaf to single stalls.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/render/RenderScale.h"

namespace bb::render {
namespace {

RenderScalePolicy policy() { return RenderScalePolicy{{1.0f, 0.85f, 0.7f}, 1.0 / 60.0, 2.0, 0.8}; }

// A stretch of frames, each `busyMs` of work at 60 frames a second of wall time.
struct Stretch {
  double busyMs;
  double seconds;
  float scaleAfter;
};

struct Case {
  const char* name;
  std::vector<Stretch> stretches;
};

class Chooser : public ::testing::TestWithParam<Case> {};

TEST_P(Chooser, FollowsTheFrameTimes) {
  RenderScaleChooser c(policy());
  EXPECT_EQ(c.scale(), 1.0f);
  for (const Stretch& s : GetParam().stretches) {
    for (long i = 0; i < std::lround(s.seconds * 60.0); ++i) {
      c.add(s.busyMs * 1e-3, 1.0 / 60.0);
    }
    EXPECT_EQ(c.scale(), s.scaleAfter) << "after " << s.seconds << " s at " << s.busyMs << " ms";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Chooser,
                         ::testing::Values(
                             // Well inside the budget the scene stays sharp.
                             Case{"room_to_spare", {{8.0, 10.0, 1.0f}}},
                             // Over it, a step every window down to the lowest, and no further.
                             Case{"over_budget", {{25.0, 2.0, 0.85f}, {25.0, 2.0, 0.7f}, {25.0, 10.0, 0.7f}}},
                             // Less than a window over budget changes nothing yet.
                             Case{"short_of_a_window", {{25.0, 1.5, 1.0f}}},
                             // Once the load goes, back up a step per window.
                             Case{"load_goes", {{25.0, 4.0, 0.7f}, {5.0, 2.0, 0.85f}, {5.0, 2.0, 1.0f}}},
                             // Just fitting at 0.85, the frame predicted at 1 would not: it stays put.
                             Case{"no_flapping", {{20.0, 2.0, 0.85f}, {12.0, 20.0, 0.85f}}}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(ChooserStalls, ASingleLongFrameMovesNothing) {
  RenderScaleChooser c(policy());
  c.add(0.5, 0.5);  // a level loading
  for (int i = 0; i < 600; ++i) {
    EXPECT_FALSE(c.add(0.008, 1.0 / 60.0));
  }
  EXPECT_EQ(c.scale(), 1.0f);
}

TEST(ChooserStalls, FramesThatAreNoMeasureAreLeftOut) {
  RenderScaleChooser c(policy());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int i = 0; i < 600; ++i) {
    c.add(nan, 1.0 / 60.0);
    c.add(-1.0, 1.0 / 60.0);
    c.add(0.030, 0.0);
  }
  EXPECT_EQ(c.scale(), 1.0f);
}

TEST(ChooserStalls, ARestartNeedsAWholeWindowAgain) {
  RenderScaleChooser c(policy());
  for (int i = 0; i < 100; ++i) {
    c.add(0.030, 1.0 / 60.0);
  }
  c.restart();  // a pause
  for (int i = 0; i < 100; ++i) {
    EXPECT_FALSE(c.add(0.030, 1.0 / 60.0)) << i;
  }
  for (int i = 0; i < 20; ++i) {
    c.add(0.030, 1.0 / 60.0);
  }
  EXPECT_EQ(c.scale(), 0.85f);
}

TEST(ChooserPinned, HoldsThePlayersScaleWhateverTheFrames) {
  RenderScaleChooser c(policy());
  c.pin(0.6f);
  for (int i = 0; i < 1200; ++i) {
    EXPECT_FALSE(c.add(i < 600 ? 0.050 : 0.002, 1.0 / 60.0));
  }
  EXPECT_TRUE(c.pinned());
  EXPECT_EQ(c.scale(), 0.6f);
}

}  // namespace
}  // namespace bb::render
