// Both crowd spawners, their spawn points and 2x positions, the enemy launch AI.
#include "content/Level.h"

namespace bb {

void buildCrowds(Engine&, LevelRefs&) {}

}  // namespace bb
