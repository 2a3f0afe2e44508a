/*
 * Turns a matching contact into a flag, so repeats before clearing merge.
 */
#include "course/TwoXGate.h"

namespace bb {

void TwoXGate::onCollisionEnter(const Collision& c) {
  if (c.other && c.other->compareTag(courseSide(slot_.side).flyingTag)) {
    slot_.request(shared()) = true;
  }
}

}  // namespace bb
