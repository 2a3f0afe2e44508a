#pragma once
// The engine's math types: glm vectors and quaternions, Euler angles in degrees.
#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bb {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline Quat identityRotation() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

// Euler angles in degrees, applied z, then x, then y (yaw last), as a game editor shows them.
inline Quat fromEuler(Vec3 deg) {
  const Vec3 r = glm::radians(deg);
  return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) * glm::angleAxis(r.z, Vec3(0, 0, 1));
}

// Inverse of fromEuler; angles in [0, 360).
Vec3 toEuler(Quat q);

// Rotation whose forward (+z) points along dir with world up as the up direction.
Quat lookRotation(Vec3 dir, Vec3 up = Vec3(0, 1, 0));

}  // namespace bb
