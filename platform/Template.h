#pragma once
// A named factory of an entity tree, registered with the engine by the content (Engine::addTemplate)
// and cloned by name. `build` fills the root entity it is given (already named).
#include <functional>
#include <string>

#include "platform/Math.h"

namespace bb {

class Entity;

struct Template {
  std::string name;
  std::function<void(Entity& root)> build;
  Quat rotation = identityRotation();  // the template's own rotation, for clones that keep it
};

}  // namespace bb
