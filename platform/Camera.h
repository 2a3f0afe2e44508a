#pragma once
// A perspective camera on its entity (looking along the entity's forward, +z). Screen pixels have
// their origin at the bottom left, y up. The main camera is the first active one in creation order.
// Its math is CameraView's, the same the renderer draws with.
//
// Framing: a camera given world points to keep in view picks, for each screen shape, the narrowest
// vertical field of view that shows every point inside the screen less its margins (a fraction of
// the height kept free at the top and bottom, of the width at either side). It only turns the lens,
// never moves or turns the camera, so the drag still maps onto the same world axes on every window.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/CameraView.h"
#include "platform/Component.h"
#include "platform/Entity.h"

namespace bb {

class Camera : public Component {
 public:
  explicit Camera(float fovDegrees = 60.0f) : fov(fovDegrees) {}
  std::string typeName() const override { return "Camera"; }
  // The camera as it stands now on a screen of this size: its entity's world pose and its lens.
  // The shot (shotOffset, shotZoom) moves it from where its entity stands, after the framing.
  CameraView lens(Vec2 screen) const {
    return {entity().position() + shotOffset, entity().rotation(), fovFor(screen) * shotZoom, nearPlane, farPlane};
  }
  bool worldToScreen(Vec3 world, Vec2 screen, Vec2& out) const {
    return lens(screen).worldToScreen(world, screen, out);
  }
  void screenRay(Vec2 px, Vec2 screen, Vec3& origin, Vec3& dir) const {
    lens(screen).screenRay(px, screen, origin, dir);
  }
  // The vertical field of view in degrees on a screen of this size: `fov`, or the framing's fit.
  float fovFor(Vec2 screen) const {
    if (frame.empty()) {
      return fov;
    }
    const float aspect = screen.x / std::max(screen.y, 1.0f);
    const Vec3 p = entity().position();
    const Quat r = entity().rotation();
    const Vec3 right = r * Vec3(1, 0, 0), up = r * Vec3(0, 1, 0), fwd = r * Vec3(0, 0, 1);
    const float top = std::max(0.05f, 1.0f - 2.0f * frameMargin.y),
                bottom = std::max(0.05f, 1.0f - 2.0f * frameMargin.x);
    const float side = std::max(0.05f, 1.0f - 2.0f * frameMargin.z);
    float t = 0.0f;  // tan of half the vertical field that holds every point
    for (const Vec3& w : frame) {
      const Vec3 d = w - p;
      const float z = glm::dot(d, fwd);
      if (z <= 1e-3f) {
        continue;  // behind the lens: no field holds it
      }
      const float y = glm::dot(d, up) / z, x = std::abs(glm::dot(d, right)) / z;
      t = std::max({t, y > 0.0f ? y / top : -y / bottom, x / (aspect * side)});
    }
    if (t <= 0.0f) {
      return fov;
    }
    return std::clamp(glm::degrees(2.0f * std::atan(t)), minFov, maxFov);
  }
  float fov;
  std::vector<Vec3> frame;  // world points kept in view; empty: the field is always `fov`
  Vec3 frameMargin{0.0f};   // free fraction of the screen: bottom, top (of the height), each side
  float minFov = 20.0f, maxFov = 100.0f;
  float nearPlane = 0.1f;
  float farPlane = 500.0f;
  static constexpr Vec3 kDefaultBackground{0.45f, 0.75f, 0.98f};
  Vec3 background = kDefaultBackground;
  // A shot for effect on top of the placed camera: its position moved by shotOffset (world), its
  // field of view times shotZoom. The framing is fitted from the placed camera, so the fit holds
  // still while a shot moves.
  Vec3 shotOffset{0.0f};
  float shotZoom = 1.0f;
};

}  // namespace bb
