void main() {}
#include "missing.glsl"
