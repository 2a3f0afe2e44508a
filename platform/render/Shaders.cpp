// Every pass writes premultiplied colour (rgb * a, a) and blends with (1, 1 - src alpha), so a
// glow can add light by writing alpha 0 inside the same draw as ordinary translucent particles.
// Lighting runs in linear space and goes back to sRGB at the end, which keeps the saturated
// albedos bright under soft light. The sources themselves are in shaders/.
#include "platform/render/Shaders.h"

namespace bb::render::shaders {

std::string source(const char* shader, bool gles) {
  return std::string(
             gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision mediump sampler2D;\n"
                  : "#version 330 core\n") +
         shader;
}

}  // namespace bb::render::shaders
