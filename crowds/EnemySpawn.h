#pragma once
// The enemy's crowd spawner: the enemy launch character and up to five crowd members, paced by the
// timed routines SpawnBir .. SpawnBes (each raises i 1.5 s after the step that started it), every
// spawned character counted in Spawnedchar of EnemyAI; and the doubling at the enemy's 2x gates
// with clones of Chars[1]. Nothing here is guarded. The sequence itself is the family's
// (crowds/CrowdSpawner.h); EnemyAI halts and re-arms it.
#include "crowds/CrowdSpawner.h"

namespace bb {

class EnemySpawn : public CrowdSpawner {
 public:
  EnemySpawn();
  std::string typeName() const override { return "EnemySpawn"; }

  static constexpr double kStepInterval = 1.5;
  // Editor-set: the level's pace, seconds between the crowd's characters.
  double stepSeconds = kStepInterval;

  // Clears the sequence; the doubling requests are left as they are.
  void onStart() override;

  // Spawn one to five: each waits 1.5 s, then raises i. They end with the spawner.
  Routine SpawnBir() { return raiseCounterLater(); }
  Routine SpawnIki() { return raiseCounterLater(); }
  Routine SpawnUc() { return raiseCounterLater(); }
  Routine SpawnDort() { return raiseCounterLater(); }
  Routine SpawnBes() { return raiseCounterLater(); }

 protected:
  SpawnStepFlags& stepFlags() override { return shared().EnemySpawn; }
  int32_t& counter() override { return shared().EnemySpawn.i; }
  std::array<bool*, 3> requests() override;
  const Template* doublingTemplate() const override { return Chars.size() > 1 ? Chars[1] : nullptr; }
  void stepStarting(int k) override;
  void stepDone(int) override { ++shared().EnemyAI.Spawnedchar; }

 private:
  Routine raiseCounterLater();
};

}  // namespace bb
