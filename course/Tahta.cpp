/*
 * Pushes a character that touches the board, starts the board's retirement and, for a flying
 * character only, applies what the board's tag calls for. The slot row supplies force, animator
 * parameter and refill flag, so the code is the same for every slot. That flag is the link to
 * RandomTranbolin, which polls it and places the next board.
 */
#include "course/Tahta.h"

#include <string>

#include "crowds/CrowdSpawner.h"
#include "flow/EffectEvents.h"
#include "platform/Animator.h"
#include "platform/RigidBody.h"
#include "platform/Services.h"

namespace bb {

namespace {
// Sets "Speed" on e's animator; false when it has none.
bool speedUp(Entity& e) {
  auto* a = e.get<Animator>();
  if (!a) {
    return false;
  }
  a->setFloat("Speed", Tahta::kPowerUpSpeed);
  return true;
}
// Switches on e's descendant at path; false when it is not there.
bool lightFire(Entity& e, const char* path) {
  Entity* fire = e.find(path);
  if (!fire) {
    return false;
  }
  fire->setActive(true);
  return true;
}
}  // namespace

void Tahta::onCollisionEnter(const Collision& c) {
  if (!c.other) {
    return;
  }
  Entity& e = *c.other;
  const CourseSide& side = courseSide(slot_.side);
  const bool launch = e.compareTag(side.launchTag);
  if (!launch && !e.compareTag(side.flyingTag)) {
    return;
  }
  auto* body = e.get<RigidBody>();
  // Without a body there is nothing to push, and the board does not retire either.
  if (!body) {
    return;
  }
  body->addForce(slot_.force);
  Delay();
  if (!launch) {
    flyingEffects(e);
  }
}

void Tahta::flyingEffects(Entity& e) {
  if (courseSide(slot_.side).haptics && shared().MenuManager.vibrat == 0) {
    haptics().heavyTap();
  }
  const bool player = slot_.side == Side::Player;
  if (entity().compareTag("Big")) {
    // The scale is set, not multiplied, so a second bounce leaves it at 1.3.
    e.setLocalScale(Vec3(kBigScale));
    report(Effect::Enlarged, e, player);
  }
  if (entity().compareTag("PowerUp")) {
    powerUp(e);
    report(Effect::Powered, e, player);
  }
}

void Tahta::report(Effect effect, Entity& e, bool player) {
  runState<EffectLog>().add(
      {.effect = effect, .player = player, .kind = entity().tag(), .at = e.position(), .count = crowdOf(e)});
}

bool Tahta::powerUp(Entity& e) {
  if (!speedUp(e) || !lightFire(e, kLeftFirePath) || !lightFire(e, kRightFirePath)) {
    return false;
  }
  // Nothing is undone on a stop: with Char3 missing, E, Char1 and Char2 stay powered and Char4 and
  // Char5 are not tried.
  for (int n = 1; n <= 5; ++n) {
    Entity* member = e.child("Char" + std::to_string(n));
    if (!member || !speedUp(*member) || !lightFire(*member, kRightFirePath) || !lightFire(*member, kLeftFirePath)) {
      return false;
    }
  }
  return true;
}

Routine Tahta::Delay() {
  // A board without an animator still retires, so its slot is never stuck.
  if (auto* a = entity().get<Animator>()) {
    a->setBool(slot_.parameter, false);
  }
  co_await wait(kRetireSeconds);
  // The row's refill is a pointer to member that picks which shared flag goes up.
  shared().RandomTranbolin.*slot_.refill = true;
  destroy(&entity());
}

}  // namespace bb
