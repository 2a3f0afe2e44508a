/*
 * The enemy's launch runs as a small state machine on shared flags. While enemyjump is set, JumpAI
 * draws a target once, marks that with randcont, and compares it each frame with Spawnedchar,
 * which EnemySpawn raises. A launch drops enemyjump and sets EnemySpawn's step flags;
 * spawnstartdelay later reverses both.
 */
#include "crowds/EnemyAI.h"

#include <algorithm>
#include <cstdio>

#include "platform/RigidBody.h"
#include "platform/Services.h"

namespace bb {

Vec3 EnemyAI::launchForce(int32_t possi) {
  const float x = possi == 0 ? kForceSideways : possi == 2 ? -kForceSideways : 0.0f;
  return {x, kForceUp, kForceAlong};
}

void EnemyAI::onStart() {
  auto& s = shared().EnemyAI;
  s.Spawnedchar = 0;
  s.enemyjump = false;
  s.randcont = false;
}

void EnemyAI::onUpdate() {
  EnemyChar = scene().findWithTag("Enemy");
  if (shared().EnemyAI.enemyjump) {
    JumpAI();
  }
}

void EnemyAI::JumpAI() {
  auto& s = shared().EnemyAI;
  if (!s.randcont) {
    const int32_t lo = std::clamp(launchMin, 1, 6);
    // range leaves out its upper bound, hence the + 1: limits 2 and 4 give range(2, 5), so 2, 3 or
    // 4. Clamping launchMax from lo keeps the range from being empty when launchMax is below
    // launchMin.
    rand = random().range(lo, std::clamp(launchMax, lo, 6) + 1);
    s.randcont = true;
  }
  // After a launch rand and Spawnedchar are both 0, so without this test they would match if
  // enemyjump were set before randcont is cleared.
  if (rand < 1 || rand > 6) {
    return;
  }
  if (s.Spawnedchar != rand) {
    return;
  }
  possi = random().range(0, 3);
  Entity* launched = EnemyChar.get();
  if (!launched) {
    return;
  }
  if (auto* body = launched->get<RigidBody>()) {
    body->addForce(launchForce(possi));
  } else if (!reportedNoBody_) {
    reportedNoBody_ = true;
    std::fprintf(stderr, "bounce-brawl: EnemyAI: %s has no rigid body; launched without a force\n",
                 launched->name().c_str());
  }
  launched->setTag("Enemy2");
  Spawnlimiter();
  s.enemyjump = false;
}

void EnemyAI::Spawnlimiter() {
  setBoolOn("EnemyCircle", "Bar", false);
  shared().EnemyAI.Spawnedchar = 0;
  possi = 0;
  rand = 0;
  shared().EnemySpawn.setAll(true);
  spawnstartdelay();
}

Routine EnemyAI::spawnstartdelay() {
  co_await wait(relaunchSeconds);
  auto& s = shared();
  s.EnemySpawn.i = 0;
  s.EnemySpawn.setAll(false);
  s.EnemyAI.randcont = false;
  s.EnemyAI.enemyjump = true;
}

}  // namespace bb
