/*
 * Converts rotations to Euler angles and builds them from a viewing direction.
 */
#include "platform/Math.h"

#include <cmath>

namespace bb {

namespace {
float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  // -90 becomes 270; a tiny negative may round up to 360 itself, which the next test turns into 0.
  if (r < 0.0f) {
    r += 360.0f;
  }
  if (r >= 360.0f) {
    r -= 360.0f;
  }
  return r;
}
}  // namespace

Vec3 toEuler(Quat q) {
  // Inverse of R = Ry * Rx * Rz.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]
  const float sx = -m[2][1];
  const float x = std::asin(glm::clamp(sx, -1.0f, 1.0f));
  float y, z;
  // Near a pitch of 90 degrees up or down, yaw and roll turn about the same axis, so yaw takes it
  // all.
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return Vec3(wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z)));
}

Quat lookRotation(Vec3 dir, Vec3 up) {
  const float len = glm::length(dir);
  if (len < 1e-6f) {
    return identityRotation();
  }
  const Vec3 f = dir / len;
  Vec3 r = glm::cross(up, f);
  // The cross product vanishes when dir is parallel to up.
  if (glm::length(r) < 1e-6f) {
    r = glm::cross(Vec3(0, 0, 1), f);
  }
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace bb
