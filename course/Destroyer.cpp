/*
 * Funnels solid contacts, trigger entries and expired countdowns into one routine, so a body is
 * removed and the launch cycle handled alike however it fell out.
 */
#include "course/Destroyer.h"

#include "platform/RunState.h"
namespace bb {

void Destroyer::onCollisionEnter(const Collision& c) {
  if (c.other) {
    fallOut(engine(), *c.other);
  }
}

void Destroyer::onTriggerEnter(Entity& other) { fallOut(engine(), other); }

void Destroyer::fallOut(Engine& engine, Entity& e) {
  destroyIn(engine, &e);
  SharedState& s = stateOf<SharedState>(engine);
  // One entity has one tag, so at most one of these resets.
  if (e.compareTag("PlayerFighter")) {
    resetPlayerLaunchCycle(s);
  }
  if (e.compareTag("Player2")) {
    resetPlayerLaunchCycle(s);
  }
  if (e.compareTag("Player")) {
    resetPlayerLaunchCycle(s);
  }
}

// The hold must be unbroken: with a limit of 2 and a dt of 0.5 the fourth holding call in a row
// drops E.
void Destroyer::fallOutAfter(Engine& engine, Entity& e, bool holds, float dt, float limit, float& held) {
  if (!holds) {
    held = 0.0f;
    return;
  }
  held += dt;
  if (held >= limit) {
    fallOut(engine, e);
  }
}

}  // namespace bb
