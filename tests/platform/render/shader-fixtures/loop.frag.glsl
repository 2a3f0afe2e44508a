#include "loop_a.glsl"
void main() {}
