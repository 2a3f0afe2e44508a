// The camera follows the engine's convention: it looks along its +z with world +x on the right
// of the screen for the identity rotation. Getting this wrong mirrors the whole level.
#include <gtest/gtest.h>

#include "platform/CameraView.h"

namespace bb {
namespace {

// Takes a world point into the camera's own space and stops before the projection; w = 1 makes the
// translation in view() count.
Vec3 eye(const CameraView& c, Vec3 world) { return Vec3(c.view() * Vec4(world, 1.0f)); }

struct AxesCase {
  const char* name;
  Vec3 euler;
};

class CameraAxes : public ::testing::TestWithParam<AxesCase> {};

TEST_P(CameraAxes, MapsItsRightUpAndForwardOntoTheScreen) {
  CameraView c;
  c.position = Vec3(3, 7, -12);
  c.rotation = fromEuler(GetParam().euler);
  // The expected axes come from the rotation alone, so a mistake in view() cannot cancel itself
  // out in the checks below.
  const Vec3 r = c.rotation * Vec3(1, 0, 0), u = c.rotation * Vec3(0, 1, 0), f = c.rotation * Vec3(0, 0, 1);
  EXPECT_NEAR(glm::distance(eye(c, c.position), Vec3(0.0f)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(eye(c, c.position + r), Vec3(1, 0, 0)), 0.0f, 1e-4f) << "right is screen right";
  EXPECT_NEAR(glm::distance(eye(c, c.position + u), Vec3(0, 1, 0)), 0.0f, 1e-4f) << "up is screen up";
  // Eye space looks down -z while the camera looks along its own +z, so a point one unit ahead
  // lands at z = -1. With right and up unchanged, view() therefore flips one axis.
  EXPECT_NEAR(glm::distance(eye(c, c.position + f), Vec3(0, 0, -1)), 0.0f, 1e-4f) << "forward goes into the screen";
  EXPECT_NEAR(glm::distance(c.forward(), f), 0.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Rotations, CameraAxes,
                         ::testing::Values(AxesCase{"unturned", Vec3(0, 0, 0)},
                                           AxesCase{"looking_down", Vec3(30, 0, 0)},
                                           AxesCase{"turned_right", Vec3(0, 90, 0)},
                                           AxesCase{"turned_around_looking_down", Vec3(25, 180, 0)},
                                           AxesCase{"turned_and_rolled", Vec3(-10, 45, 5)}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CameraView, WorldPlusXIsOnTheRightLookingAlongPlusZ) {
  CameraView c;
  c.position = Vec3(0, 0, -10);
  const Mat4 vp = c.projection(9.0f / 16.0f) * c.view();
  const Vec4 right = vp * Vec4(2, 0, 0, 1), left = vp * Vec4(-2, 0, 0, 1);
  EXPECT_GT(right.x / right.w, 0.0f);
  EXPECT_LT(left.x / left.w, 0.0f);
}

TEST(CameraView, APointAheadProjectsToTheCentreInsideTheDepthRange) {
  CameraView c;
  c.position = Vec3(1, 2, 3);
  c.rotation = fromEuler(Vec3(20, 70, 0));
  const Mat4 vp = c.projection(0.5625f) * c.view();
  // The three points share one line of sight, so x and y stay 0 while the depth must fall inside
  // the -1 to 1 clip range. That holds only for distances between the near and far planes.
  for (const float d : {0.2f, 10.0f, 400.0f}) {
    const Vec4 p = vp * Vec4(c.position + c.forward() * d, 1.0f);
    EXPECT_NEAR(p.x / p.w, 0.0f, 1e-3f);
    EXPECT_NEAR(p.y / p.w, 0.0f, 1e-3f);
    EXPECT_GT(p.z / p.w, -1.0f);
    EXPECT_LT(p.z / p.w, 1.0f);
  }
  // The sign of w is what tells this point from one ahead: after dividing by w it would land on
  // the centre too.
  const Vec4 behind = vp * Vec4(c.position - c.forward() * 5.0f, 1.0f);
  EXPECT_LT(behind.w, 0.0f) << "behind the camera";
}

TEST(CameraView, ProjectionUsesTheVerticalFieldOfView) {
  CameraView c;
  c.position = Vec3(0.0f);
  c.fovYDegrees = 90.0f;
  const Mat4 vp = c.projection(0.5f) * c.view();
  const Vec4 top = vp * Vec4(0, 5, 5, 1);  // 45 degrees up: the top edge
  EXPECT_NEAR(top.y / top.w, 1.0f, 1e-4f);
  // At depth 5 half the height is 5 * tan(45) = 5, so half the width is 5 * 0.5 = 2.5, and x = 2.5
  // sits exactly on the side edge.
  const Vec4 side = vp * Vec4(2.5f, 0, 5, 1);  // half as wide as tall at aspect 0.5
  EXPECT_NEAR(side.x / side.w, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace bb
