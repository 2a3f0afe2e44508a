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
