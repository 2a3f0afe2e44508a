/*
 * Advances a stored angle each frame; 0.5 s adds 50 degrees.
 */
#include "course/Rotate.h"

namespace bb {

void Rotate::onStart() { angle = entity().eulerAngles(); }

void Rotate::onUpdate() {
  angle.y += deltaTime() * kDegreesPerSecond;
  entity().setEulerAngles(angle);
}

}  // namespace bb
