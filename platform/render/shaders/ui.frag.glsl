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
