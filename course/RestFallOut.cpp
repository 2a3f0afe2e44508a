/*
 * Reduces the character's tag and speed to a single stillness verdict each frame and leaves the
 * timing to Destroyer.
 */
#include "course/RestFallOut.h"

#include "course/Destroyer.h"
#include "platform/RigidBody.h"

namespace bb {

void RestFallOut::onUpdate() {
  Entity& e = entity();
  if (e.destroyPending()) {
    return;
  }
  if (e.compareTag("PlayerFighter")) {
    destroy(this);  // landed in the ring: nothing left to watch
    return;
  }
  const RigidBody* body = e.get<RigidBody>();
  // Without a body, or before it is launched, the character counts as not still.
  const bool still = e.compareTag("Player2") && body && glm::length(body->velocity()) < restSpeed;
  Destroyer::fallOutAfter(engine(), e, still, deltaTime(), restSeconds, still_);
}

}  // namespace bb
