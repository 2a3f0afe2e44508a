// The boxing ring, its effects, cameras and the bars behaviour.
#include "content/Level.h"

namespace bb {

void registerRingTemplates(Engine&) {}
void buildRing(Engine&, LevelRefs&) {}

}  // namespace bb
