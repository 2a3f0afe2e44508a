#pragma once
// The player's crowd spawner: the launch character and five crowd members riding on it, one every
// 1.5 s, paced by a countdown; and the crowd doubling at the player's 2x gates. Steps 2 to 6 are
// guarded: a failed one switches `ackapadestroyer` on for 0.2 s. The sequence itself is the family's
// (crowds/CrowdSpawner.h).
#include "crowds/CrowdSpawner.h"

namespace bb {

class CharacterSpawn : public CrowdSpawner {
 public:
  CharacterSpawn();
  std::string typeName() const override { return "CharacterSpawn"; }

  // Editor-set, beside the family's arrays.
  const Template* Character2x = nullptr;  // the doubling clone
  EntityRef ackapadestroyer;              // switched on briefly after a failed step; inactive otherwise
  // Countdown to the next step, the interval between steps, and the wait before step 1.
  float timer = 0.0f;
  float Starttime = 0.0f;
  float aratime = 0.0f;

  static constexpr float kStepInterval = 1.5f;
  static constexpr double kAckapaSeconds = 0.2;
  static constexpr float kCountdownSlack = 1e-5f;

  // Resets its timing and the sequence; the doubling requests are left as they are.
  void onStart() override;

  // Switches `ackapadestroyer` on for 0.2 s; `number` n belongs to spawn step n+2.
  Routine ackapa(int number);

 protected:
  SpawnStepFlags& stepFlags() override { return shared().CharacterSpawn; }
  int32_t& counter() override { return shared().CharacterSpawn.i; }
  std::array<bool*, 3> requests() override;
  const Template* doublingTemplate() const override { return Character2x; }
  bool paced(int k) override;
  // A reset while the launch character still waits on its pad (a fighter fell out, or a landing
  // closed the cycle of a launch made meanwhile) puts no second one beside it, where the two and
  // their crowds would shove each other off the pad: the waiting one keeps its crowd and its
  // sequence goes on from the members it has.
  bool resumeWaiting() override;
  void stepFailed(int k) override;
  void stepDone(int) override { timer = Starttime; }
};

}  // namespace bb
