#pragma once
// The boss's entrance on a boss level: a while after Play it drops the boss (an enemy character
// carrying BossHealth) into the enemy's half of the ring, where the ring arms it as any arriving
// fighter of that side. One boss per level, and none once the level has an outcome: the level's
// result still comes from the two bars.
#include "flow/GameBehaviour.h"

namespace bb {

class BossArrival : public GameBehaviour {
 public:
  std::string typeName() const override { return "BossArrival"; }

  // Editor-set (content).
  const Template* boss = nullptr;  // the boss character
  Vec3 dropAt{0.0f};               // where it is let fall from
  double afterPlay = 6.0;          // seconds of game time after Play
  int hits = 5;                    // landed uppercuts that remove it
  float scale = 2.0f;              // its size, times a character's

  void onUpdate() override;
  // The boss dropped this level, or an empty handle.
  EntityRef dropped() const { return dropped_; }

 private:
  Routine Arrive();
  bool started_ = false;
  EntityRef dropped_;
};

}  // namespace bb
