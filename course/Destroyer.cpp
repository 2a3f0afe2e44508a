#include "course/Destroyer.h"

namespace bb {

void Destroyer::onCollisionEnter(const Collision& c) {
  if (c.other) removeEntity(*c.other);
}

void Destroyer::onTriggerEnter(Entity& other) { removeEntity(other); }

void Destroyer::removeEntity(Entity& e) {
  engine().destroy(&e);
  // One entity has one tag, so at most one of these resets.
  if (e.compareTag("PlayerFighter")) resetPlayerLaunchCycle(shared());
  if (e.compareTag("Player2")) resetPlayerLaunchCycle(shared());
  if (e.compareTag("Player")) resetPlayerLaunchCycle(shared());
}

}  // namespace bb
