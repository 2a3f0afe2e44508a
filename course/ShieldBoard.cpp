/*
 * Shields a flyer and its riders on contact by walking the entity tree, then logs one event for
 * the whole crowd.
 */
#include "course/ShieldBoard.h"

#include "crowds/CrowdSpawner.h"
#include "flow/EffectEvents.h"
#include "ring/Shield.h"

namespace bb {

namespace {
// Shields e and its riders; the number of characters newly shielded.
int shieldAll(Entity& e, int32_t hits, const std::string& kind) {
  int n = 0;
  // An entity that already has a shield keeps its hits and is not counted, but the walk still goes
  // on to its riders.
  if (!e.get<Shield>()) {
    e.add<Shield>(hits, kind);
    ++n;
  }
  for (Entity* c : e.children()) {
    if (isCrowdCharacter(*c)) {
      n += shieldAll(*c, hits, kind);
    }
  }
  return n;
}
}  // namespace

void ShieldBoard::onCollisionEnter(const Collision& c) {
  const CourseSide& cs = courseSide(side);
  if (!c.other || !c.other->compareTag(cs.flyingTag)) {
    return;
  }
  Entity& flyer = *c.other;
  const int added = shieldAll(flyer, hits, entity().tag());
  // A repeat contact that shields nobody new logs nothing.
  if (added > 0) {
    runState<EffectLog>().add({.effect = Effect::Shielded,
                               .player = side == Side::Player,
                               .kind = entity().tag(),
                               .at = flyer.position(),
                               .added = added,
                               .count = crowdOf(flyer)});
  }
}

}  // namespace bb
