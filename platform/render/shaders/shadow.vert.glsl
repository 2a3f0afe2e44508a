layout(location = 0) in vec4 iPosRadius;
layout(location = 1) in float iStrength;
uniform mat4 uViewProj;
out vec2 vUv;
out float vStrength;
#include "quad_corner.glsl"
void main() {
  vec2 c = quadCorner();
  vec3 w = iPosRadius.xyz + vec3(c.x, 0.0, c.y) * iPosRadius.w + vec3(0.0, 0.02, 0.0);
  vUv = c;
  vStrength = iStrength;
  gl_Position = uViewProj * vec4(w, 1.0);
}
