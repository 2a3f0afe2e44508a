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
