#include "crowds/CharacterSpawn.h"

namespace bb {

namespace {
const SpawnerProfile kPlayer{
    .owner = "CharacterSpawn",
    .player = true,
    .crowdTag = "Player",
    .flyingTag = "Player2",
    .indicator = "CircularSimple",
    .indicatorBeforeClone = true,
    .rotateLikeFirstPoint = false,
    .stepRaisesCounter = true,
};
}  // namespace

CharacterSpawn::CharacterSpawn() : CrowdSpawner(kPlayer) {}

void CharacterSpawn::onStart() {
  aratime = 0.0f;
  timer = 0.0f;
  Starttime = kStepInterval;
  resetSequence();
  std::vector<std::string> problems;
  if (!Character2x) {
    problems.push_back("no Character2x template");
  }
  if (!ackapadestroyer) {
    problems.push_back("no ackapadestroyer");
  }
  reportContent(std::move(problems));
}

std::array<bool*, 3> CharacterSpawn::requests() {
  auto& s = shared().CharacterSpawn;
  return {&s.LeftChar2x, &s.MiddleChar2x, &s.RightChar2x};
}

bool CharacterSpawn::paced(int k) {
  float& wait = k == 1 ? aratime : timer;
  // "At or below 0" within the rounding of a float sum of frame times, so that 90 frames of 1/60 s
  // count down 1.5 s exactly instead of leaving a few ulps for a 91st frame.
  if (wait > kCountdownSlack) {
    wait -= deltaTime();
    return false;
  }
  return true;
}

bool CharacterSpawn::resumeWaiting() {
  Entity* waiting = scene().findWithTag(profile().crowdTag);
  if (!waiting || waiting->destroyPending()) {
    return false;
  }
  int32_t members = 0;
  for (int n = 1; n < kSteps; ++n) {
    if (waiting->child("Char" + std::to_string(n))) {
      ++members;
    }
  }
  auto& s = shared().CharacterSpawn;
  if (members >= kSteps - 1) {
    s.i = kSteps - 1;
    s.setAll(true);  // complete
    return true;
  }
  s.i = members + 1;
  s.Char1Bool = true;
  timer = Starttime;
  setBoolOn(profile().indicator, kBar, true);
  return true;
}

void CharacterSpawn::stepFailed(int k) {
  // Step 1 is not guarded: it has no routine of its own.
  if (k >= 2) {
    ackapa(k - 2);
  }
}

Routine CharacterSpawn::ackapa(int /*number*/) {
  if (Entity* e = ackapadestroyer.get()) {
    e->setActive(true);
  }
  co_await wait(kAckapaSeconds);
  if (Entity* e = ackapadestroyer.get()) {
    e->setActive(false);
  }
}

}  // namespace bb
