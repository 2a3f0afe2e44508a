// Character templates of both sides.
#include "platform/Engine.h"

namespace bb {

void registerCharacterTemplates(Engine&) {}

}  // namespace bb
