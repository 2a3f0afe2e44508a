layout(location = 0) in vec4 iPosSize;
layout(location = 1) in vec4 iColor;
layout(location = 2) in vec4 iParams;  // rotation, shape, additive
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec2 vUv;
out vec4 vColor;
flat out int vShape;
flat out float vAdditive;
#include "quad_corner.glsl"
void main() {
  vec2 c = quadCorner();
  float r = iParams.x;
  int shape = int(iParams.y + 0.5);
  vec2 q = vec2(cos(r) * c.x - sin(r) * c.y, sin(r) * c.x + cos(r) * c.y);
  if (shape == 2) q.x *= mix(0.2, 1.0, abs(cos(r * 1.7)));  // confetti tumbles edge-on and back
  vec3 w = iPosSize.xyz + (uCamRight * q.x + uCamUp * q.y) * (0.5 * iPosSize.w);
  vUv = c;
  vColor = iColor;
  vShape = shape;
  vAdditive = iParams.z;
  gl_Position = uViewProj * vec4(w, 1.0);
}
