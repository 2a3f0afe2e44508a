/* The single-precision maths functions that the physics, the navigation and the game call, each
 * computed in double precision and rounded once. The C libraries of the desktop and of the web build
 * compute these float functions differently in the last bit now and then, and one such bit in a
 * contact solve is enough for two builds to play a different level from the same recording; their
 * double-precision functions are accurate to well under a float's last bit, so rounding them gives
 * both builds the same answer. Linked into every program of the game (the executable's definitions
 * also serve the shared physics library), and built with -fno-builtin so that the compiler cannot
 * turn a call back into the float function it replaces. */
#include <math.h>

/* The promotion to double is the point here. */
// NOLINTBEGIN(performance-type-promotion-in-math-fn)

float sinf(float x) { return (float)sin(x); }
float cosf(float x) { return (float)cos(x); }
void sincosf(float x, float* s, float* c) {
  *s = (float)sin(x);
  *c = (float)cos(x);
}
float tanf(float x) { return (float)tan(x); }
float asinf(float x) { return (float)asin(x); }
float acosf(float x) { return (float)acos(x); }
float atanf(float x) { return (float)atan(x); }
float atan2f(float y, float x) { return (float)atan2(y, x); }
float expf(float x) { return (float)exp(x); }
float logf(float x) { return (float)log(x); }
float powf(float x, float y) { return (float)pow(x, y); }
/* Exact in double: the squares of two floats and their sum fit in its mantissa. */
float hypotf(float x, float y) { return (float)sqrt((double)x * x + (double)y * y); }
// NOLINTEND(performance-type-promotion-in-math-fn)
