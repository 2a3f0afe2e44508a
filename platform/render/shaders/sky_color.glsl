// The sky's colour for view direction d at screen height y (0 bottom, 1 top), shared by the sky
// pass and the mesh pass's fog, so far things fade into exactly the sky behind them. The gradient
// runs up the screen, so a camera looking down on the course still gets a bright sky from the
// horizon colour to a saturated blue at the top; a faint band of soft clouds drifts with the view's
// heading. The including shader declares uHorizon, uZenith and uLightDir.
vec3 skyColor(vec3 d, float y) {
  vec3 c = mix(uHorizon, uZenith, smoothstep(0.2, 1.0, y));
  float s = max(dot(d, -uLightDir), 0.0);
  c += vec3(1.0, 0.95, 0.8) * (pow(s, 200.0) * 0.8 + pow(s, 8.0) * 0.15);
  float band = smoothstep(0.5, 0.62, y) * (1.0 - smoothstep(0.68, 0.9, y));
  float puff = 0.5 + 0.5 * sin(d.x * 9.0 + sin(y * 17.0) * 1.5) * sin(y * 23.0 + d.x * 5.0);
  return mix(c, vec3(1.0), band * smoothstep(0.4, 0.9, puff) * 0.4);
}
