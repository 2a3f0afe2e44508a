/*
 * Turns a flying character's contact into a growth request to its side's spawner, looked up in the
 * scene at contact time.
 */
#include "course/MultiplierGate.h"

#include "crowds/CharacterSpawn.h"
#include "crowds/EnemySpawn.h"

namespace bb {

void MultiplierGate::onCollisionEnter(const Collision& c) {
  if (!c.other || !c.other->compareTag(courseSide(side).flyingTag)) {
    return;
  }
  Scene& here = scene();
  // Both arms are cast to the shared base so the conditional has one type.
  CrowdSpawner* spawner = side == Side::Player ? static_cast<CrowdSpawner*>(here.first<CharacterSpawn>())
                                               : static_cast<CrowdSpawner*>(here.first<EnemySpawn>());
  if (spawner) {
    spawner->requestGrowth(entity(), factor);
  }
}

}  // namespace bb
