in vec2 vUv;
in float vStrength;
out vec4 oColor;
void main() {
  float r = length(vUv);
  if (r > 1.0) discard;
  float a = vStrength * (1.0 - smoothstep(0.3, 1.0, r));
  oColor = vec4(vec3(0.04, 0.06, 0.18) * a, a);
}
