#pragma once
// A fall-out zone: whatever touches it (solid zone) or enters it (trigger zone) is destroyed, and a
// character of the player's side takes the player's launch cycle back to its start, so a new launch
// character is spawned and the launcher opens again. Enemy characters and anything else only go.
#include "flow/GameBehaviour.h"

namespace bb {

class Destroyer : public GameBehaviour {
 public:
  std::string typeName() const override { return "Destroyer"; }
  // Contact begins: the other party goes.
  void onCollisionEnter(const Collision& c) override;
  // A collider enters the trigger volume: its entity goes.
  void onTriggerEnter(Entity& other) override;

  // Destroys E (at the end of the frame, tag still readable) and resets the player's launch cycle
  // for the player's three character tags. Both hooks come here, and so does whatever else counts a
  // body as fallen out (RestFallOut).
  static void fallOut(Engine& engine, Entity& e);
  // The safety nets' countdown (RestFallOut, StrandedFighter): `held` adds the frame's `dt` while
  // `holds`, starts over whenever it does not, and E falls out once it has held for `limit` seconds.
  static void fallOutAfter(Engine& engine, Entity& e, bool holds, float dt, float limit, float& held);
};

}  // namespace bb
