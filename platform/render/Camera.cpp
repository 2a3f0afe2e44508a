// The engine's camera looks along +z with +x to the right of the screen, while OpenGL's eye space
// looks along -z. The view matrix maps the camera's right, up and forward onto eye x, y and -z,
// a mirror of the world's handedness, which is why the 3D pass treats clockwise faces as front.
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Types.h"

namespace bb::render {

Mat4 Camera::view() const {
  const glm::mat3 r = glm::mat3_cast(glm::normalize(rotation));
  const Vec3 right = r[0], up = r[1], fwd = r[2];
  Mat4 v(1.0f);
  for (int c = 0; c < 3; ++c) {
    v[c][0] = right[c];
    v[c][1] = up[c];
    v[c][2] = -fwd[c];
  }
  v[3][0] = -glm::dot(right, position);
  v[3][1] = -glm::dot(up, position);
  v[3][2] = glm::dot(fwd, position);
  return v;
}

Mat4 Camera::projection(float aspect) const {
  return glm::perspective(glm::radians(fovYDegrees), aspect > 0.0f ? aspect : 1.0f, nearPlane, farPlane);
}

}  // namespace bb::render
