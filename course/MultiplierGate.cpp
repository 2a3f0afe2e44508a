#include "course/MultiplierGate.h"

#include "crowds/CharacterSpawn.h"
#include "crowds/EnemySpawn.h"

namespace bb {

void MultiplierGate::onCollisionEnter(const Collision& c) {
  if (!c.other || !c.other->compareTag(courseSide(side).flyingTag)) {
    return;
  }
  Scene& scene = engine().scene();
  CrowdSpawner* spawner = side == Side::Player ? static_cast<CrowdSpawner*>(scene.first<CharacterSpawn>())
                                               : static_cast<CrowdSpawner*>(scene.first<EnemySpawn>());
  if (spawner) {
    spawner->requestGrowth(entity(), factor);
  }
}

}  // namespace bb
