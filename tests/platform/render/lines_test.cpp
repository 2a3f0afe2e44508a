// Polyline geometry: the ribbon keeps its width and faces the camera; dots keep their spacing
// along the line, round corners included.
#include "platform/render/Lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace bb::render {
namespace {

// Sets only what the ribbon tests depend on; every other field keeps its default.
LineStyle ribbon(float width) {
  LineStyle s;
  s.dotted = false;
  s.width = width;
  return s;
}

TEST(Ribbon, HasTheStyleWidthAndLiesFlatTowardsTheCamera) {
  // An arc in the yz plane seen from the side and from above: both views must see its width.
  std::vector<Vec3> arc;
  // Eleven points with t from 0 to 1: x stays 0, z runs from 0 to 3, and y rises to 1 at t = 0.5
  // before falling back to 0.
  for (int i = 0; i <= 10; ++i) {
    const float t = 0.1f * static_cast<float>(i);
    arc.push_back(Vec3(0, 4 * t * (1 - t), 3 * t));
  }
  for (const Vec3 camera : {Vec3(10, 1, 1.5f), Vec3(0, 12, 1.5f), Vec3(-3, 5, -6)}) {
    std::vector<RibbonVertex> v;
    buildRibbon(arc, ribbon(0.4f), camera, v);
    // Each segment takes six vertices, two triangles, so 11 points give 60. The assertion stops
    // the test on a wrong count because the loop below reads v[i + 5].
    ASSERT_EQ(v.size(), 6u * (arc.size() - 1));
    for (std::size_t i = 0; i < v.size(); i += 6) {
      // Vertices 0 and 5 are the two edges at the segment's start.
      const Vec3 a = v[i].position, b = v[i + 5].position;
      EXPECT_NEAR(glm::distance(a, b), 0.4f, 1e-4f);
      const Vec3 side = glm::normalize(b - a);
      const Vec3 mid = 0.5f * (a + b);
      // A zero dot product means the strip's width runs at right angles to the view direction, so
      // the camera sees all of it.
      EXPECT_NEAR(glm::dot(side, glm::normalize(camera - mid)), 0.0f, 1e-4f) << "the strip is edge-on to the camera";
      EXPECT_EQ(v[i].across, -1.0f);
      EXPECT_EQ(v[i + 5].across, 1.0f);
    }
  }
}

TEST(Ribbon, LookingStraightDownTheLineStillGivesFiniteGeometry) {
  // The camera lies on the line's own axis, so the view direction is parallel to every segment.
  // The cross product of the two is zero, and normalising it would give NaN.
  const std::vector<Vec3> pts = {Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 0, 2)};
  std::vector<RibbonVertex> v;
  buildRibbon(pts, ribbon(0.2f), Vec3(0, 0, -5), v);
  ASSERT_FALSE(v.empty());
  for (const RibbonVertex& r : v) {
    ASSERT_TRUE(std::isfinite(r.position.x) && std::isfinite(r.position.y));
  }
}

TEST(Ribbon, FewerThanTwoDistinctPointsDrawNothing) {
  std::vector<RibbonVertex> v;
  buildRibbon(std::vector<Vec3>{}, ribbon(0.2f), Vec3(0, 0, -5), v);
  buildRibbon(std::vector<Vec3>{Vec3(1, 1, 1)}, ribbon(0.2f), Vec3(0, 0, -5), v);
  // Two equal points form a segment of zero length, which has no direction to lay a strip along,
  // so they count as one.
  buildRibbon(std::vector<Vec3>{Vec3(1, 1, 1), Vec3(1, 1, 1)}, ribbon(0.2f), Vec3(0, 0, -5), v);
  EXPECT_TRUE(v.empty());
}

struct DotCase {
  const char* name;
  float spacing;
  // The dot at the start counts too: over the 2 m path a spacing of 0.3 fits six whole steps,
  // giving 7 dots, while 2.5 fits none and leaves 1.
  std::size_t expected;
};

class DotSpacing : public ::testing::TestWithParam<DotCase> {};

// An L of two 1 m legs: dots fall every `spacing` metres of path, across the corner too.
TEST_P(DotSpacing, DotsAreEvenlySpacedAlongThePath) {
  const std::vector<Vec3> path = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0)};
  LineStyle s;
  s.spacing = GetParam().spacing;
  std::vector<Vec3> dots;
  buildDots(path, s, dots);
  ASSERT_EQ(dots.size(), GetParam().expected);
  EXPECT_EQ(dots.front(), Vec3(0.0f));
  for (std::size_t i = 0; i < dots.size(); ++i) {
    const float d = s.spacing * static_cast<float>(i);  // path distance of dot i
    // With a spacing of 0.7, dot 1 is at (0.7, 0, 0) on the first leg, and dot 2, at 1.4 m, has
    // turned the corner to (1, 0.4, 0).
    const Vec3 want = d <= 1.0f ? Vec3(d, 0, 0) : Vec3(1, d - 1.0f, 0);
    EXPECT_NEAR(glm::distance(dots[i], want), 0.0f, 1e-4f) << "dot " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Spacings, DotSpacing,
                         ::testing::Values(DotCase{"half_metre", 0.5f, 5}, DotCase{"not_dividing_a_leg", 0.3f, 7},
                                           DotCase{"across_the_corner", 0.7f, 3},
                                           DotCase{"longer_than_the_path", 2.5f, 1}, DotCase{"on_the_corner", 1.0f, 3}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(LineStyle, BadWidthAndSpacingAreReportedAndReplaced) {
  Diagnostics diag;
  diag.setEcho(false);
  LineStyle s;
  s.width = -1.0f;
  s.spacing = std::numeric_limits<float>::quiet_NaN();
  const LineStyle fixed = sanitized(s, &diag);
  EXPECT_EQ(fixed.width, LineStyle{}.width);
  EXPECT_EQ(fixed.spacing, LineStyle{}.spacing);
  // One report for each bad field, not one for the whole style.
  EXPECT_EQ(diag.count(), 2);
}

TEST(LineStyle, NonFinitePointsAreSkipped) {
  Diagnostics diag;
  diag.setEcho(false);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Vec3> pts = {Vec3(0, 0, 0), Vec3(nan, 0, 0), Vec3(1, 0, 0)};
  LineStyle s;
  s.spacing = 0.5f;
  std::vector<Vec3> dots;
  buildDots(pts, s, dots, &diag);
  // Without the NaN point the path runs straight from x = 0 to x = 1, so dots fall at 0, 0.5 and
  // 1.
  EXPECT_EQ(dots.size(), 3u);
  EXPECT_EQ(diag.count(), 1);
}

}  // namespace
}  // namespace bb::render
