// The arc preview: the points of the flight the release would start, the point count, the degenerate
// drags, and the shared preview handle that a destroyed preview leaves empty.
#include <gtest/gtest.h>

#include <vector>

#include "launch/DrawTrajectory.h"
#include "platform/Effects.h"
#include "platform/FixedStep.h"
#include "tests/launch/LaunchScene.h"

using namespace bb;

namespace {

void expectPoints(const std::vector<Vec3>& got, const std::vector<Vec3>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(got[k][c], want[k][c], 1e-5f) << "point " << k << " axis " << c;
    }
  }
}

TEST(Arc, WorkedExampleGivesItsFourPoints) {
  std::vector<Vec3> pts;
  DrawTrajectory::computeArc({0, -100, -100}, 2.0f, 0.1f, -10.0f, 3, Vec3(0.0f), pts);
  expectPoints(pts, {{0, 0, 0}, {0, 0, 0}, {0, 1.25f, 2.5f}, {0, 0, 5}});
}

TEST(Arc, DragUpwardMirrorsTheFlightBackwardsInTime) {
  // T = -1.5: the points run from the start along the drag (+z) and the release would push down.
  std::vector<Vec3> pts;
  DrawTrajectory::computeArc({0, 100, 100}, 2.0f, 0.1f, -10.0f, 3, Vec3(1, 2, 3), pts);
  expectPoints(pts, {{1, 2, 3}, {1, 2, 3}, {1, 3.25f, 5.5f}, {1, 2, 8}});
}

TEST(Arc, HoldsOnePointMoreThanSegmentsAndStartsTwiceAtTheStart) {
  const Vec3 start(3, 1.6f, -40);
  for (int n : {1, 3, 20, 40}) {
    std::vector<Vec3> pts(7, Vec3(9.0f));  // stale points from an earlier drag are replaced
    DrawTrajectory::computeArc({10, -300, -300}, 8.0f, kFixedStep, -9.81f, n, start, pts);
    ASSERT_EQ(pts.size(), size_t(n) + 1) << n;
    EXPECT_EQ(pts[0], start);
    EXPECT_EQ(pts[1], start);
    // A drag down and to the right flies up, forward and to the left: against the drag.
    if (n >= 2) {
      EXPECT_GT(pts[2].y, start.y);
      EXPECT_GT(pts[2].z, start.z);
      EXPECT_LT(pts[2].x, start.x);
    }
  }
}

TEST(Arc, WithoutAVerticalPartEveryPointStaysOnTheStart) {
  const Vec3 start(0, 1.6f, -40);
  for (Vec3 force : {Vec3(0.0f), Vec3(250, 0, 0), Vec3(-80, 0, 40)}) {
    std::vector<Vec3> pts;
    DrawTrajectory::computeArc(force, 8.0f, kFixedStep, -9.81f, 20, start, pts);
    expectPoints(pts, std::vector<Vec3>(21, start));
  }
}

TEST(Arc, ZeroMassOrNoGravityCollapsesOntoTheStartInsteadOfInfinities) {
  const Vec3 start(0, 1.6f, -40);
  for (auto [mass, g] : {std::pair{0.0f, -9.81f}, std::pair{-1.0f, -9.81f}, std::pair{8.0f, 0.0f}}) {
    std::vector<Vec3> pts;
    DrawTrajectory::computeArc({0, -100, -100}, mass, kFixedStep, g, 5, start, pts);
    expectPoints(pts, std::vector<Vec3>(6, start));
  }
}

struct PreviewFixture : ::testing::Test {
  test::LaunchScene s;
  DrawTrajectory& previewOf(Entity& e) { return *e.get<DrawTrajectory>(); }
  LineRenderer& lineOf(Entity& e) { return *e.get<LineRenderer>(); }
};

TEST_F(PreviewFixture, UpdateShowsTheArcAndHideClearsTheLineButKeepsThePoints) {
  Entity& c = s.clone("PlayerChar0");
  DrawTrajectory& arc = previewOf(c);
  arc.UpdateTrajectory({0, -1000, -1000}, *c.get<RigidBody>(), c.position());
  std::vector<Vec3> want;
  DrawTrajectory::computeArc({0, -1000, -1000}, c.get<RigidBody>()->mass(), kFixedStep, -9.81f, arc._lineSegmentCount,
                             c.position(), want);
  EXPECT_EQ(lineOf(c).points(), want);
  arc.HideLine();
  EXPECT_EQ(lineOf(c).positionCount(), 0);
  EXPECT_EQ(arc.linePoints(), want);
  arc.UpdateTrajectory({0, -500, -500}, *c.get<RigidBody>(), c.position());
  EXPECT_EQ(lineOf(c).positionCount(), arc._lineSegmentCount + 1);
}

TEST_F(PreviewFixture, TheLatestPreviewIsSharedAndADestroyedOneReadsEmpty) {
  Entity& first = s.clone("PlayerChar0");
  Entity& second = s.clone("PlayerChar0", layout::kPlayerLaunchSpot + Vec3(2, 0, 0));
  EXPECT_EQ(s.shared().DrawTrajectory.Instance.get(), &previewOf(second));
  s.engine.destroy(&second);
  s.frame();
  // The handle is not cleared by anyone, it just reads empty: a call through it does nothing.
  EXPECT_FALSE(s.shared().DrawTrajectory.Instance);
  bool called = false;
  s.shared().DrawTrajectory.Instance.call([&](DrawTrajectory&) { called = true; });
  EXPECT_FALSE(called);
  EXPECT_EQ(lineOf(first).positionCount(), 0);
}

}  // namespace
