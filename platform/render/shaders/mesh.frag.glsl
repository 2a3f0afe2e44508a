in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uLightDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec2 uViewport;
uniform vec3 uCameraPos;
uniform vec2 uFog;
out vec4 oColor;
vec3 lin(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
#include "sky_color.glsl"
void main() {
  vec3 n = normalize(vNormal);
  vec3 l = -uLightDir;
  vec3 v = normalize(uCameraPos - vWorld);
  vec3 albedo = lin(vColor.rgb);
  float ndl = dot(n, l);
  float diffuse = clamp((ndl + 0.3) / 1.3, 0.0, 1.0);  // wrapped: a soft terminator
  vec3 ambient = mix(lin(uGroundAmbient), lin(uSkyAmbient), 0.5 + 0.5 * n.y);
  vec3 h = normalize(l + v);
  float highlight = pow(max(dot(n, h), 0.0), 36.0) * 0.16 * smoothstep(0.0, 0.2, ndl);
  float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.25;
  vec3 sun = lin(uSunColor);
  vec3 c = albedo * (ambient * 0.9 + sun * diffuse * 0.9) + sun * highlight + lin(uSkyAmbient) * rim * 0.6;
  // Far things fade into the sky behind them: the sky pass's own gradient up the screen, so a far
  // edge (the sea's) meets the sky without a seam.
  float fog = smoothstep(uFog.x, uFog.y, length(uCameraPos - vWorld));
  c = mix(c, lin(skyColor(-v, gl_FragCoord.y / uViewport.y)), fog);
  c = pow(c, vec3(1.0 / 2.2));
  oColor = vec4(c * vColor.a, vColor.a);
}
