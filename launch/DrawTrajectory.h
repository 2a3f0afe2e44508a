#pragma once
// The arc preview of a drag: a polyline through points of the ballistic flight the release would start.
#include <vector>

#include "flow/GameBehaviour.h"
#include "platform/Effects.h"
#include "platform/RigidBody.h"

namespace bb {

class DrawTrajectory : public GameBehaviour {
 public:
  std::string typeName() const override { return "DrawTrajectory"; }
  // The latest preview created is the one the launcher draws into.
  void onAwake() override { shared().DrawTrajectory.Instance = this; }

  // Recomputes the arc for a force along the drag and shows it.
  void UpdateTrajectory(Vec3 forceVector, const RigidBody& rigidBody, Vec3 startingPoint);
  // Hides the arc (the points stay for the next update to replace).
  void HideLine();

  Ref<LineRenderer> _lineRenderer;
  int32_t _lineSegmentCount = 20;
  const std::vector<Vec3>& linePoints() const { return _linePoints; }

  // The arc's points for the given inputs (dt the fixed step, g the vertical gravity).
  static void computeArc(Vec3 forceVector, float mass, float dt, float g, int32_t n, Vec3 start,
                         std::vector<Vec3>& out);

 private:
  std::vector<Vec3> _linePoints;
};

}  // namespace bb
