#pragma once
// The first trampoline of the player's course. It hands the launch character from the launcher to the
// course: when a collider tagged "Player" leaves its trigger volume, that character loses its launcher
// and preview and becomes the flying character "Player2". It also catches a launch too weak to leave:
// while a launch is under way (`Delay`) a resting contact re-arms the launcher (`isShoot` cleared),
// and an arming timer of 0.6 s of scaled time lets the next trigger report of the character reopen
// the launcher and let the crowd go on spawning.
#include "flow/GameBehaviour.h"

namespace bb {

class FirstTranbolines : public GameBehaviour {
 public:
  std::string typeName() const override { return "FirstTranbolines"; }

  // Private to the trampoline in play; public so that tests and dumps can read them.
  bool control = false;    // armed: the trampoline may reopen the launcher
  float time = 0.6f;       // countdown to arming; keeps its value across launches
  float starttime = 0.6f;  // arming interval that `time` is reloaded from

  // Disarms and sets the arming interval.
  void onStart() override;
  // While a launch is under way: counts `time` down and arms when it runs out (then reloads it).
  void onUpdate() override;
  // A character tagged "Player" resting on the trampoline during a launch: launcher re-armed, "Bar" on.
  void onCollisionStay(const Collision& c) override;
  // It takes off during a launch: spawn sequence halted, "Bar" off.
  void onCollisionExit(const Collision& c) override;
  // Armed: a "Player" inside reopens the launcher and the spawn sequence; a "Player2" reopens the launcher.
  void onTriggerStay(Entity& other) override;
  // Any collider leaving: "Jump" for a frame and `closedrag`; a "Player" also becomes "Player2".
  void onTriggerExit(Entity& other) override;

  // Sets "Jump" on the entity's animator until the end of this frame.
  Routine jump(EntityRef who);
};

}  // namespace bb
