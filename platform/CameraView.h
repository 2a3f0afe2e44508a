#pragma once
// One perspective camera's math, shared by pointer picks (platform/Camera.h) and drawing
// (platform/render), so that what is drawn and what is picked agree by construction.
//
// The camera looks along its rotation's +z (the engine's forward) with +y up, and world +x lies on
// the right of the screen for the identity rotation. OpenGL's eye space looks along -z, so the view
// matrix maps right, up and forward onto eye x, y and -z: a mirror of the world's handedness, which
// is why the 3D pass treats clockwise faces as front. Screen pixels start at the bottom left, y up.
#include <algorithm>

#include "platform/Math.h"

namespace bb {

struct CameraView {
  Vec3 position{0.0f, 0.0f, -10.0f};
  Quat rotation = identityRotation();
  float fovYDegrees = 60.0f;
  float nearPlane = 0.1f;
  float farPlane = 500.0f;

  Vec3 forward() const { return rotation * Vec3(0, 0, 1); }

  // lookAt gives eye x as forward x up (the camera's left); the mirror puts its right on screen right.
  Mat4 view() const {
    return glm::scale(Mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f)) *
           glm::lookAt(position, position + rotation * Vec3(0, 0, 1), rotation * Vec3(0, 1, 0));
  }

  // aspect is width over height; a degenerate one draws square.
  Mat4 projection(float aspect) const {
    return glm::perspective(glm::radians(fovYDegrees), aspect > 0.0f ? aspect : 1.0f, nearPlane, farPlane);
  }

  // Pixel position of a world point on a screen of that size; false when it is behind the camera.
  bool worldToScreen(Vec3 world, Vec2 screen, Vec2& out) const {
    const Vec4 c = viewProjection(screen) * Vec4(world, 1.0f);
    if (c.w <= 1e-6f) {
      { return false; }
    }
    const Vec3 ndc = Vec3(c) / c.w;
    out = Vec2((ndc.x * 0.5f + 0.5f) * screen.x, (ndc.y * 0.5f + 0.5f) * screen.y);
    return true;
  }

  // World ray through a pixel, from the near plane.
  void screenRay(Vec2 px, Vec2 screen, Vec3& origin, Vec3& dir) const {
    const Mat4 inv = glm::inverse(viewProjection(screen));
    const Vec2 ndc(px.x / screen.x * 2.0f - 1.0f, px.y / screen.y * 2.0f - 1.0f);
    const Vec4 a = inv * Vec4(ndc, -1.0f, 1.0f), b = inv * Vec4(ndc, 1.0f, 1.0f);
    origin = Vec3(a) / a.w;
    dir = glm::normalize(Vec3(b) / b.w - origin);
  }

 private:
  Mat4 viewProjection(Vec2 screen) const { return projection(screen.x / std::max(screen.y, 1.0f)) * view(); }
};

}  // namespace bb
