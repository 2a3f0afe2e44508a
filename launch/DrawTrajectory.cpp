#include "launch/DrawTrajectory.h"

#include "platform/FixedStep.h"

namespace bb {

namespace {
constexpr float kGravityY = -9.81f;
}

void DrawTrajectory::computeArc(Vec3 forceVector, float mass, float dt, float g, int32_t n, Vec3 start,
                                std::vector<Vec3>& out) {
  out.clear();
  out.push_back(start);
  if (n < 1) {
    return;
  }
  // Without a positive mass or a vertical gravity there is no flight to show: the arc collapses onto
  // the start instead of filling the line with infinities.
  if (!(mass > 0.0f) || g == 0.0f) {
    out.insert(out.end(), size_t(n), start);
    return;
  }
  // Velocity one step of the force would give; the flight drawn is the one launched against it.
  const Vec3 v = forceVector / mass * dt;
  const float T = 3.0f * v.y / g;
  const float s = T / float(n);
  for (int32_t k = 0; k < n; ++k) {
    const float gk = g;
    const float t = s * float(k);
    out.emplace_back(start.x - v.x * t, start.y - (v.y * t + t * (t * (gk * -0.5f))), start.z - v.z * t);
  }
}

void DrawTrajectory::UpdateTrajectory(Vec3 forceVector, const RigidBody& rigidBody, Vec3 startingPoint) {
  computeArc(forceVector, rigidBody.mass(), kFixedStep, kGravityY, _lineSegmentCount, startingPoint, _linePoints);
  _lineRenderer.call([&](LineRenderer& lr) {
    lr.setPositionCount(int(_linePoints.size()));
    lr.setPositions(_linePoints);
  });
}

void DrawTrajectory::HideLine() {
  _lineRenderer.call([](LineRenderer& lr) { lr.setPositionCount(0); });
}

}  // namespace bb
