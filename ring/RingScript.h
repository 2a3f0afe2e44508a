#pragma once
// The ring's floor: everything that lands in the ring meets it.
//
// When a contact begins, four arrival checks run in order, each reading the other entity's tag
// afresh (so a later check sees what an earlier one wrote):
//   1. "PlayerFighter": detached from its parent, armed with a PLAYERAI and a navigation agent;
//   2. "Player2": every rigid body on it and its active descendants made dynamic, retagged
//      "PlayerFighter", armed, and the player's launch cycle closed (spawner restarted at step 1,
//      launcher open, closedrag off, ClickCloseBtn hidden, isShoot off, StartGameBool on);
//   3. "Enemy2": bodies made dynamic, retagged "EnemyFighter", armed with an Enemy and an agent;
//   4. "EnemyFighter": detached and armed with an Enemy and an agent.
// An enemy armed after the level is won (GameOver) is deactivated at once. An "Enemy2" arrival passes
// checks 3 and 4 and so carries two Enemy behaviours and two agents; the fighters steer the first.
// While a contact persists: a red or blue death effect turns into its splash; anything else with an
// animator gets "JumpEnd" on and "Jump" off.
#include <set>

#include "flow/GameBehaviour.h"

namespace bb {

class RingScript : public GameBehaviour {
 public:
  std::string typeName() const override { return "RingScript"; }

  // Editor-set.
  const Template* bluesplash = nullptr;
  const Template* redsplash = nullptr;
  EntityRef ClickCloseBtn;

  // GameOver off for the new level; the level's landing counts start at zero.
  void onStart() override;
  // Arrival checks.
  void onCollisionEnter(const Collision& c) override;
  // Landing: splashes and the end of the jump.
  void onCollisionStay(const Collision& c) override;

 private:
  void arm(Entity& e, bool player);
  static void makeDynamic(Entity& e);
  void countLanding(Entity& e, bool player);
  void splash(const Template* t, Entity& sphere);

  std::set<EntityId> landed_;  // characters counted into the level's outcome
};

}  // namespace bb
