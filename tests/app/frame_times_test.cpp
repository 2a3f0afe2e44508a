// The frame-time readout: the mean and worst of the last second of frames, the run's figures, clock
// jumps left out; and which renderers count as software rasterisers.
#include <gtest/gtest.h>

#include <limits>

#include "app/FrameTimes.h"
#include "platform/render/Window.h"

namespace bb {
namespace {

TEST(FrameTimes, ReadsTheLastSecondAndKeepsTheRun) {
  FrameTimes t;
  EXPECT_EQ(t.meanMs(), 0.0);
  EXPECT_EQ(t.label(), "0.0 ms  0 fps  worst 0.0 ms");
  t.add(0.050);  // a slow first frame, soon out of the window
  for (int k = 0; k < FrameTimes::kWindow; ++k) {
    t.add(0.020);
  }
  t.add(-1.0);
  t.add(std::numeric_limits<double>::quiet_NaN());
  EXPECT_NEAR(t.meanMs(), 20.0, 1e-9);
  EXPECT_NEAR(t.worstMs(), 20.0, 1e-9) << "the slow frame has left the window";
  EXPECT_EQ(t.label(), "20.0 ms  50 fps  worst 20.0 ms");
  EXPECT_EQ(t.frames(), uint64_t(FrameTimes::kWindow + 1)) << "clock jumps are no frames";
  EXPECT_NEAR(t.runWorstMs(), 50.0, 1e-9);
  EXPECT_NEAR(t.runMeanMs(), (50.0 + 20.0 * FrameTimes::kWindow) / (FrameTimes::kWindow + 1), 1e-9);
}

TEST(FrameTimes, SoftwareRenderersAreTold) {
  struct Case {
    const char* name;
    bool software;
  } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
               {"softpipe", true},
               {"Google SwiftShader", true},
               {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
               {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
               {"", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(render::Window::isSoftwareRenderer(c.name), c.software) << c.name;
  }
}

}  // namespace
}  // namespace bb
