#pragma once
// A perspective camera on its entity (looking along the entity's forward, +z). Screen pixels have
// their origin at the bottom left, y up. The main camera is the first active one in creation order.
// Its math is CameraView's, the same the renderer draws with.
#include "platform/CameraView.h"
#include "platform/Component.h"
#include "platform/Entity.h"

namespace bb {

class Camera : public Component {
 public:
  explicit Camera(float fovDegrees = 60.0f) : fov(fovDegrees) {}
  std::string typeName() const override { return "Camera"; }
  // The camera as it stands now: its entity's world pose and its lens.
  CameraView lens() const { return {entity().position(), entity().rotation(), fov, nearPlane, farPlane}; }
  bool worldToScreen(Vec3 world, Vec2 screen, Vec2& out) const { return lens().worldToScreen(world, screen, out); }
  void screenRay(Vec2 px, Vec2 screen, Vec3& origin, Vec3& dir) const { lens().screenRay(px, screen, origin, dir); }
  float fov;
  float nearPlane = 0.1f;
  float farPlane = 500.0f;
  Vec3 background{0.45f, 0.75f, 0.98f};
};

}  // namespace bb
