/*
 * Lets behaviours set an animator bool by entity name, doing nothing when the entity or its
 * Animator is absent.
 */
#include "flow/GameBehaviour.h"

#include "platform/Animator.h"

namespace bb {

void GameBehaviour::setBoolOn(std::string_view entityName, std::string_view param, bool v) const {
  if (Entity* e = engine().scene().findByName(entityName)) {
    if (auto* a = e->get<Animator>()) {
      a->setBool(param, v);
    }
  }
}

}  // namespace bb
