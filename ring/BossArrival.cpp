/*
 * Polls for Play, then starts one coroutine that waits, checks the level is still undecided and
 * clones the boss.
 */
#include "ring/BossArrival.h"

#include <cstdio>

#include "flow/Outcome.h"
#include "ring/BossHealth.h"

namespace bb {

void BossArrival::onUpdate() {
  if (started_ || !shared().MenuManager.StartGameBool) {
    return;
  }
  // Latched before the template check, so a missing boss is reported once, not every frame.
  started_ = true;
  if (!boss) {
    std::fprintf(stderr, "bounce-brawl: BossArrival: no boss template; the level plays without its boss\n");
    return;
  }
  Arrive();
}

Routine BossArrival::Arrive() {
  co_await wait(afterPlay);
  // Checked after the wait, because the outcome can fall during it.
  if (runState<LevelOutcome>().decided || shared().RingScript.GameOver) {
    co_return;
  }
  Entity& b = clone(*boss, dropAt, lookRotation(Vec3(0.0f, 0.0f, -1.0f)));
  b.setLocalScale(Vec3(scale));
  BossHealth* health = b.get<BossHealth>();
  if (!health) {
    health = &b.add<BossHealth>();
  }
  health->hits = hits;
  dropped_ = &b;
}

}  // namespace bb
