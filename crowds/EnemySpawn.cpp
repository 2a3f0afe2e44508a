/*
 * Fits the common CrowdSpawner to the enemy's side: the profile gives the base its tags and names,
 * and the overrides hand it the enemy's shared flags and counter. Each step starts a timed routine
 * that raises i.
 */
#include "crowds/EnemySpawn.h"

namespace bb {

namespace {
const SpawnerProfile kEnemy{
    .owner = "EnemySpawn",
    .player = false,
    .crowdTag = "Enemy",
    .flyingTag = "Enemy2",
    .indicator = "EnemyCircle",
    .indicatorBeforeClone = false,
    .rotateLikeFirstPoint = true,
    .stepRaisesCounter = false,
};
}  // namespace

EnemySpawn::EnemySpawn() : CrowdSpawner(kEnemy) {}

void EnemySpawn::onStart() {
  resetSequence();
  reportContent({});
}

// Pointers, not copies, so the caller works on the shared flags themselves.
std::array<bool*, 3> EnemySpawn::requests() {
  auto& s = shared().EnemySpawn;
  return {&s.EnemyLeftChar2x, &s.EnemyMiddleChar2x, &s.EnemyRightChar2x};
}

void EnemySpawn::stepStarting(int k) {
  switch (k) {
    case 1:
      SpawnBir();
      break;
    case 2:
      SpawnIki();
      break;
    case 3:
      SpawnUc();
      break;
    case 4:
      SpawnDort();
      break;
    case 5:
      SpawnBes();
      break;
    default:
      break;  // the last step starts nothing, so i stays 5
  }
}

Routine EnemySpawn::raiseCounterLater() {
  co_await wait(stepSeconds);
  // The shared state is fetched after the wait, so no reference is held across it.
  ++shared().EnemySpawn.i;
}

}  // namespace bb
