#pragma once
#include "platform/Id.h"

namespace bb {

// A value handle to an entity slot (see platform/Id.h): reads empty once its entity is freed.
struct EntityTag;
using EntityId = Id<EntityTag>;

}  // namespace bb
