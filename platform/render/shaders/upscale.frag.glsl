in vec2 vNdc;
uniform sampler2D uScene;
out vec4 oColor;
// The scene drawn at a lower resolution, stretched over the whole screen (filtered by the sampler).
void main() { oColor = texture(uScene, 0.5 * vNdc + 0.5); }
