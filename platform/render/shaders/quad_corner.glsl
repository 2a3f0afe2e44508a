// The corner of a unit quad drawn as a four-vertex triangle strip, from (-1, -1) to (1, 1).
vec2 quadCorner() { return vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0; }
