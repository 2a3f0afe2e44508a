#pragma once
// Base of the game's behaviours: the engine's Behaviour, the run's shared flags, and the few engine
// calls the behaviours make, out of line. It leaves the engine's own header out, so that no
// behaviour is rebuilt with every change to the engine.
#include <cstdint>
#include <string_view>

#include "flow/SharedState.h"
#include "platform/Behaviour.h"
#include "platform/RunState.h"

namespace bb {

struct Template;  // platform/Template.h: behaviours keep the templates they clone
class Haptics;
class Prefs;
class Random;
class Scene;
class Trace;
struct Time;

class GameBehaviour : public Behaviour {
 protected:
  SharedState& shared() const;
  // The run's state of a type (Engine::state).
  template <class T>
  T& runState() const {
    return stateOf<T>(engine());
  }

  // The engine's calls, as Engine documents them.
  Scene& scene() const;
  Entity& clone(const Template& t, Vec3 position, Quat rotation) const;
  Entity& clone(const Template& t, Vec3 position) const;  // in the template's own rotation
  void destroy(Entity* e) const;
  void destroy(Component* c) const;
  const Template* loadResource(std::string_view name) const;
  uint64_t templatesRevision() const;
  void loadScene(std::string_view name) const;
  const Time& gameTime() const;
  void setTimeScale(float s) const;
  bool paused() const;
  void setPaused(bool p) const;
  bool pointerHeld() const;
  Vec2 screenSize() const;
  Random& random() const;
  Prefs& prefs() const;
  Trace& trace() const;
  Haptics& haptics() const;
  // Sets a bool animator parameter on the active entity of that name, when both are there.
  void setBoolOn(std::string_view entityName, std::string_view param, bool v) const;
};

}  // namespace bb
