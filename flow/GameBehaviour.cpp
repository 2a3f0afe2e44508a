/*
 * Passes the behaviours' calls on to the engine they run in. The wrappers keep no state of their
 * own: each asks engine() at the moment of the call. Their const covers the behaviour only, since
 * many of these calls change the run.
 */
#include "flow/GameBehaviour.h"

#include "platform/Animator.h"
#include "platform/Engine.h"

namespace bb {

// The engine hands out one SharedState by type, which is how a flag set in one behaviour, such as
// enemyjump in MenuManager, is seen in another.
SharedState& GameBehaviour::shared() const { return engine().state<SharedState>(); }

Scene& GameBehaviour::scene() const { return engine().scene(); }
Entity& GameBehaviour::clone(const Template& t, Vec3 position, Quat rotation) const {
  return engine().clone(t, position, rotation);
}
Entity& GameBehaviour::clone(const Template& t, Vec3 position) const { return engine().clone(t, position, t.rotation); }
// With two pointer overloads a bare nullptr would be ambiguous; pass a typed Entity or Component
// pointer.
void GameBehaviour::destroy(Entity* e) const { engine().destroy(e); }
void GameBehaviour::destroy(Component* c) const { engine().destroy(c); }
const Template* GameBehaviour::loadResource(std::string_view name) const { return engine().loadResource(name); }
uint64_t GameBehaviour::templatesRevision() const { return engine().templatesRevision(); }
void GameBehaviour::loadScene(std::string_view name) const { engine().loadScene(name); }
const Time& GameBehaviour::gameTime() const { return engine().time(); }
void GameBehaviour::setTimeScale(float s) const { engine().setTimeScale(s); }
bool GameBehaviour::paused() const { return engine().paused(); }
void GameBehaviour::setPaused(bool p) const { engine().setPaused(p); }
bool GameBehaviour::pointerHeld() const { return engine().pointerHeld(); }
Vec2 GameBehaviour::screenSize() const { return engine().screenSize(); }
Random& GameBehaviour::random() const { return engine().random(); }
Prefs& GameBehaviour::prefs() const { return engine().prefs(); }
Trace& GameBehaviour::trace() const { return engine().trace(); }
Haptics& GameBehaviour::haptics() const { return engine().haptics(); }

// The name is looked up on each call, so callers need no reference to the entity. When the entity
// or its Animator is not found the call does nothing and reports nothing.
void GameBehaviour::setBoolOn(std::string_view entityName, std::string_view param, bool v) const {
  if (Entity* e = engine().scene().findByName(entityName)) {
    if (auto* a = e->get<Animator>()) {
      a->setBool(param, v);
    }
  }
}

}  // namespace bb
