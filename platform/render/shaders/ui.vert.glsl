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
#include "quad_corner.glsl"
void main() {
  vec2 c = quadCorner();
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
