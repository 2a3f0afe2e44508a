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
