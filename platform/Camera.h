#pragma once
// A perspective camera on its entity (looking along the entity's forward, +z). Screen pixels have
// their origin at the bottom left, y up. The main camera is the first active one in creation order.
#include "platform/Component.h"
#include "platform/Entity.h"
#include "platform/Math.h"

namespace bb {

class Camera : public Component {
 public:
  explicit Camera(float fovDegrees = 60.0f) : fov(fovDegrees) {}
  std::string typeName() const override { return "Camera"; }
  // World +x is on the screen's right, as the renderer draws it (the drag's screen x drives world x).
  Mat4 view() const {
    const Vec3 p = entity().position();
    const Quat r = entity().rotation();
    return glm::scale(Mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f)) * glm::lookAt(p, p + r * Vec3(0, 0, 1), r * Vec3(0, 1, 0));
  }
  Mat4 projection(Vec2 screen) const {
    return glm::perspective(glm::radians(fov), screen.x / std::max(screen.y, 1.0f), nearPlane, farPlane);
  }
  // Pixel position of a world point; false when it is behind the camera.
  bool worldToScreen(Vec3 world, Vec2 screen, Vec2& out) const {
    const Vec4 c = projection(screen) * view() * Vec4(world, 1.0f);
    if (c.w <= 1e-6f) return false;
    const Vec3 ndc = Vec3(c) / c.w;
    out = Vec2((ndc.x * 0.5f + 0.5f) * screen.x, (ndc.y * 0.5f + 0.5f) * screen.y);
    return true;
  }
  // World ray through a pixel.
  void screenRay(Vec2 px, Vec2 screen, Vec3& origin, Vec3& dir) const {
    const Mat4 inv = glm::inverse(projection(screen) * view());
    const Vec2 ndc(px.x / screen.x * 2.0f - 1.0f, px.y / screen.y * 2.0f - 1.0f);
    Vec4 a = inv * Vec4(ndc, -1.0f, 1.0f), b = inv * Vec4(ndc, 1.0f, 1.0f);
    origin = Vec3(a) / a.w;
    dir = glm::normalize(Vec3(b) / b.w - origin);
  }
  float fov;
  float nearPlane = 0.1f;
  float farPlane = 500.0f;
  Vec3 background{0.45f, 0.75f, 0.98f};
};

}  // namespace bb
