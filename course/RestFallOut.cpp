/*
 * Adds up frame time while the launched character is slow and hands it to Destroyer::fallOut at
 * the limit.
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
    engine().destroy(this);  // landed in the ring: nothing left to watch
    return;
  }
  const RigidBody* body = e.get<RigidBody>();
  // Rest must be unbroken: 1.5 s still, one fast frame, then 1.5 s still does not reach 2 s.
  if (!e.compareTag("Player2") || !body || glm::length(body->velocity()) >= restSpeed) {
    still_ = 0.0f;
    return;
  }
  still_ += deltaTime();
  if (still_ >= restSeconds) {
    Destroyer::fallOut(engine(), e);
  }
}

}  // namespace bb
