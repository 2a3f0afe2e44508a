in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uLightDir;
out vec4 oColor;
#include "sky_color.glsl"
void main() {
  vec4 p = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(p.xyz / p.w - uCameraPos);
  // Up the screen, not up the world: see sky_color.glsl.
  float y = 0.5 * vNdc.y + 0.5;
  oColor = vec4(skyColor(d, y), 1.0);
}
