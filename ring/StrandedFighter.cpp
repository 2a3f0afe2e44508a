#include "ring/StrandedFighter.h"

#include <cmath>

#include "course/Destroyer.h"
#include "ring/Enemy.h"
#include "ring/PLAYERAI.h"

namespace bb {

void StrandedFighter::onUpdate() {
  Entity& e = entity();
  const Vec3 p = e.position();
  const bool onFloor = std::abs(p.x) <= ringHalf && std::abs(p.z) <= ringHalf && p.y >= ringTop;
  // The tag test first: it is cheap, and a character riding to the ring is never off it for long.
  const bool stranded = !onFloor && !e.destroyPending() &&
                        (e.compareTag("PlayerFighter") || e.compareTag("EnemyFighter")) &&
                        (e.get<PLAYERAI>() || e.get<Enemy>());
  Destroyer::fallOutAfter(engine(), e, stranded, deltaTime(), strandedSeconds, off_);
}

}  // namespace bb
