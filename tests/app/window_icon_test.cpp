// The icon built into the binary decodes to the 64-pixel tile: opaque inside, clear at the corners.
#include <gtest/gtest.h>

#include "app/WindowIcon.h"

namespace bb {
namespace {

TEST(WindowIcon, TheBuiltInIconDecodes) {
  int w = 0, h = 0;
  const auto px = windowIconPixels(w, h);
  ASSERT_EQ(w, 64);
  ASSERT_EQ(h, 64);
  ASSERT_EQ(px.size(), size_t(64 * 64 * 4));
  auto alpha = [&](int x, int y) { return px[size_t(y * 64 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(32, 32), 255);
  EXPECT_EQ(alpha(0, 0), 0) << "rounded corner";
}

}  // namespace
}  // namespace bb
