#include "course/Bumper.h"

#include "course/Tahta.h"
#include "crowds/CrowdSpawner.h"
#include "flow/EffectEvents.h"
#include "platform/RigidBody.h"

namespace bb {

void Bumper::onCollisionEnter(const Collision& c) {
  const CourseSide& cs = courseSide(side);
  if (!c.other || !c.other->compareTag(cs.flyingTag)) {
    return;
  }
  Entity& flyer = *c.other;
  auto* body = flyer.get<RigidBody>();
  if (!body) {
    return;
  }
  // Out over the nearer edge: a side slot's own side, the middle one's by where the flight is.
  const float boardX = entity().position().x;
  const float from = std::abs(boardX) > 0.5f ? boardX : flyer.position().x - boardX;
  const float out = from < 0.0f ? -1.0f : 1.0f;
  body->setVelocity(Vec3(out * knockSide, knockUp, 0.0f));
  if (const auto* board = entity().get<Tahta>()) {
    body->addForce(-board->slot().force);  // the slot's push, taken back in the same step
  }
  runState<EffectLog>().add({.effect = Effect::KnockedOff,
                             .player = side == Side::Player,
                             .kind = entity().tag(),
                             .at = flyer.position(),
                             .count = crowdOf(flyer)});
}

}  // namespace bb
