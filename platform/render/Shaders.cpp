// Every pass writes premultiplied colour (rgb * a, a) and blends with (1, 1 - src alpha), so a
// glow can add light by writing alpha 0 inside the same draw as ordinary translucent particles.
// Lighting runs in linear space and goes back to sRGB at the end, which keeps the saturated
// albedos bright under soft light.
#include "platform/render/Shaders.h"

namespace bb::render::shaders {

const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  // The cofactor matrix is the inverse transpose up to a scale, which normalize removes: normals
  // stay right under non-uniform scale without an inverse per vertex.
  vec3 a0 = m[0].xyz, a1 = m[1].xyz, a2 = m[2].xyz;
  vec3 c0 = cross(a1, a2), c1 = cross(a2, a0), c2 = cross(a0, a1);
  float flip = dot(a0, c0) < 0.0 ? -1.0 : 1.0;
  vNormal = mat3(c0, c1, c2) * aNormal * flip;
  vWorld = w.xyz;
  vColor = iColor;
  gl_Position = uViewProj * w;
}
)";

const char* const kMeshFragment = R"(#version 330 core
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
// The sky pass's colour for view direction d at screen height y (0 bottom, 1 top); keep in step.
vec3 skyColor(vec3 d, float y) {
  vec3 c = mix(uHorizon, uZenith, smoothstep(0.2, 1.0, y));
  float s = max(dot(d, -uLightDir), 0.0);
  c += vec3(1.0, 0.95, 0.8) * (pow(s, 200.0) * 0.8 + pow(s, 8.0) * 0.15);
  float band = smoothstep(0.5, 0.62, y) * (1.0 - smoothstep(0.68, 0.9, y));
  float puff = 0.5 + 0.5 * sin(d.x * 9.0 + sin(y * 17.0) * 1.5) * sin(y * 23.0 + d.x * 5.0);
  return mix(c, vec3(1.0), band * smoothstep(0.4, 0.9, puff) * 0.4);
}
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
)";

const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uLightDir;
out vec4 oColor;
// The gradient runs up the screen, so a camera looking down on the course still gets a bright
// sky from the horizon colour to a saturated blue at the top; a faint band of soft clouds drifts
// with the view's heading. The mesh pass fogs into the same colour.
vec3 skyColor(vec3 d, float y) {
  vec3 c = mix(uHorizon, uZenith, smoothstep(0.2, 1.0, y));
  float s = max(dot(d, -uLightDir), 0.0);
  c += vec3(1.0, 0.95, 0.8) * (pow(s, 200.0) * 0.8 + pow(s, 8.0) * 0.15);
  float band = smoothstep(0.5, 0.62, y) * (1.0 - smoothstep(0.68, 0.9, y));
  float puff = 0.5 + 0.5 * sin(d.x * 9.0 + sin(y * 17.0) * 1.5) * sin(y * 23.0 + d.x * 5.0);
  return mix(c, vec3(1.0), band * smoothstep(0.4, 0.9, puff) * 0.4);
}
void main() {
  vec4 p = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(p.xyz / p.w - uCameraPos);
  // The gradient runs up the screen, so a camera looking down on the course still gets a bright
  // sky from the horizon colour to a saturated blue at the top; fog fades far things into the
  // horizon colour, which matches the lower part of it.
  float y = 0.5 * vNdc.y + 0.5;
  oColor = vec4(skyColor(d, y), 1.0);
}
)";

const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec4 iPosRadius;
layout(location = 1) in float iStrength;
uniform mat4 uViewProj;
out vec2 vUv;
out float vStrength;
void main() {
  vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
  vec3 w = iPosRadius.xyz + vec3(c.x, 0.0, c.y) * iPosRadius.w + vec3(0.0, 0.02, 0.0);
  vUv = c;
  vStrength = iStrength;
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

const char* const kShadowFragment = R"(#version 330 core
in vec2 vUv;
in float vStrength;
out vec4 oColor;
void main() {
  float r = length(vUv);
  if (r > 1.0) discard;
  float a = vStrength * (1.0 - smoothstep(0.3, 1.0, r));
  oColor = vec4(vec3(0.04, 0.06, 0.18) * a, a);
}
)";

const char* const kBillboardVertex = R"(#version 330 core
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
void main() {
  vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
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
)";

const char* const kBillboardFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in int vShape;
flat in float vAdditive;
out vec4 oColor;
void main() {
  float r = length(vUv);
  vec3 c = vColor.rgb;
  float a;
  if (vShape == 0) {         // soft puff
    a = 1.0 - smoothstep(0.0, 1.0, r);
    a *= a;
  } else if (vShape == 1) {  // crisp disc with a darker rim, readable over a bright sky
    float aa = max(fwidth(r), 1e-3);
    a = 1.0 - smoothstep(1.0 - 1.5 * aa, 1.0, r);
    c = mix(c, c * 0.45, smoothstep(0.62, 0.62 + 2.0 * aa, r));
  } else if (vShape == 2) {  // paper square
    a = 1.0;
    c *= 0.85 + 0.15 * vUv.y;
  } else {                   // spark: white-hot core, coloured halo
    a = 1.0 - smoothstep(0.3, 1.0, r);
    c = mix(c, vec3(1.0), 1.0 - smoothstep(0.05, 0.3, r));
  }
  a *= vColor.a;
  oColor = vec4(c * a, vAdditive > 0.5 ? 0.0 : a);
}
)";

const char* const kRibbonVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in float aAcross;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out float vAcross;
out vec4 vColor;
void main() {
  vAcross = aAcross;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* const kRibbonFragment = R"(#version 330 core
in float vAcross;
in vec4 vColor;
out vec4 oColor;
void main() {
  float e = abs(vAcross);
  float aa = max(fwidth(vAcross), 1e-3);
  float a = vColor.a * (1.0 - smoothstep(1.0 - 2.0 * aa, 1.0, e));
  vec3 c = mix(vColor.rgb, vColor.rgb * 0.55, smoothstep(0.6, 0.75, e));
  oColor = vec4(c * a, a);
}
)";

const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec4 iRect;
layout(location = 1) in vec4 iShape;
layout(location = 2) in vec4 iFill;
layout(location = 3) in vec4 iFill2;
layout(location = 4) in vec4 iOutline;
layout(location = 5) in vec4 iData;
layout(location = 6) in vec4 iExtra;
uniform vec2 uViewport;
out vec2 vPos;
out vec2 vLocal;
flat out vec4 vRect;
flat out vec4 vShape;
flat out vec4 vFill;
flat out vec4 vFill2;
flat out vec4 vOutline;
flat out vec4 vData;
flat out vec4 vExtra;
void main() {
  vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
  vec2 p = iRect.xy + c * iRect.zw;
  vPos = p;
  vLocal = c;
  vRect = iRect;
  vShape = iShape;
  vFill = iFill;
  vFill2 = iFill2;
  vOutline = iOutline;
  vData = iData;
  vExtra = iExtra;
  gl_Position = vec4(p / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(#version 330 core
in vec2 vPos;
in vec2 vLocal;
flat in vec4 vRect;
flat in vec4 vShape;
flat in vec4 vFill;
flat in vec4 vFill2;
flat in vec4 vOutline;
flat in vec4 vData;
flat in vec4 vExtra;
uniform sampler2D uAtlas;
out vec4 oColor;

float sdRoundBox(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float sdSegment(vec2 p, vec2 a, vec2 b) {
  vec2 pa = p - a, ba = b - a;
  float h = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-6), 0.0, 1.0);
  return length(pa - ba * h);
}
float sdTriangle(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
  vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
  vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
  vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
  vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
  vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
  float s = sign(e0.x * e2.y - e0.y * e2.x);
  vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                   vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
               vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
  return -sqrt(d.x) * sign(d.y);
}
float sdArc(vec2 p, float r, float t, float a0, float a1) {
  float a = atan(p.y, p.x);
  // Bring the angle into [a0, a0 + 2 pi) so arcs across the -x axis work.
  a = a0 + mod(a - a0, 6.2831853);
  if (a <= a1) return abs(length(p) - r) - t;
  vec2 e0 = r * vec2(cos(a0), sin(a0)), e1 = r * vec2(cos(a1), sin(a1));
  return min(length(p - e0), length(p - e1)) - t;  // round ends
}

void main() {
  int kind = int(vExtra.x + 0.5);
  float d;
  bool glyph = kind == 4;
  if (kind == 0) {
    float r = vShape.z;
    vec2 q = vPos - vRect.xy;
    q = vec2(cos(r) * q.x + sin(r) * q.y, -sin(r) * q.x + cos(r) * q.y);
    d = sdRoundBox(q, vData.xy, vShape.x);
    if (vExtra.y > 0.0) d = abs(d + 0.5 * vExtra.y) - 0.5 * vExtra.y;
  } else if (kind == 1) {
    d = sdSegment(vPos, vData.xy, vData.zw) - vShape.x;
  } else if (kind == 2) {
    d = sdTriangle(vPos, vData.xy, vData.zw, vExtra.yz);
  } else if (kind == 3) {
    d = sdArc(vPos - vRect.xy, vData.x, vData.y, vData.z, vData.w);
  } else {
    vec2 uv = vec2(mix(vData.x, vData.z, 0.5 * vLocal.x + 0.5), mix(vData.w, vData.y, 0.5 * vLocal.y + 0.5));
    d = (0.502 - texture(uAtlas, uv).r) * vExtra.y;
  }
  float soft = max(vShape.w, 0.65);
  // Shapes keep their outline inside their edge; text grows it outwards so letters keep weight.
  float outer = glyph ? d - vShape.y : d;
  float inner = glyph ? d : d + vShape.y;
  float coverage = 1.0 - smoothstep(-soft, soft, outer);
  vec4 fill = mix(vFill2, vFill, 0.5 * vLocal.y + 0.5);
  vec4 c = vShape.y > 0.0 ? mix(vOutline, fill, 1.0 - smoothstep(-soft, soft, inner)) : fill;
  float a = c.a * coverage;
  if (a <= 0.0) discard;
  oColor = vec4(c.rgb * a, a);
}
)";

}  // namespace bb::render::shaders
