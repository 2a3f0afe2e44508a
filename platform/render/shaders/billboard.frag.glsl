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
