#pragma once
// Behaviour: game code attached to an entity. The engine calls its hooks on the main thread, in the
// frame order of Engine::frame. An inactive entity's behaviours, and a behaviour whose destruction is
// pending, get no hooks.
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Routine.h"

namespace bb {

class Collider;
class RigidBody;

// The other party of a contact: the entity carrying the other body's rigid body, or the entity of
// its collider where it has none.
struct Collision {
  Entity* other = nullptr;
  Collider* collider = nullptr;
  RigidBody* body = nullptr;
};

// A pointer report in screen pixels, x to the right and y up.
struct PointerEvent {
  Vec2 position{0.0f};
};

class Behaviour : public Component {
 public:
  Behaviour() { behaviour_ = this; }
  // On creation (when the behaviour is added, or once a clone is fully built).
  virtual void onAwake() {}
  // Once, before the behaviour's first onUpdate.
  virtual void onStart() {}
  // Every frame, in creation order. While the engine is paused only behaviours that say so here get
  // it (a pause menu keeping its icons in step); everything else is frozen.
  virtual void onUpdate() {}
  virtual bool updatesWhilePaused() const { return false; }
  // Contact and trigger reports, once per physics step; frame time inside them is the fixed step.
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onCollisionStay(const Collision&) {}
  virtual void onCollisionExit(const Collision&) {}
  virtual void onTriggerEnter(Entity&) {}
  virtual void onTriggerStay(Entity&) {}
  virtual void onTriggerExit(Entity&) {}
  // Pointer pressed on this entity's collider; dragged (every frame while held, wherever the pointer
  // is); released (after a press on this entity, wherever the pointer is).
  virtual void onPointerDown(const PointerEvent&) {}
  virtual void onPointerDrag(const PointerEvent&) {}
  virtual void onPointerUp(const PointerEvent&) {}
  // True for a behaviour that wants presses: a press that misses every such entity's collider but
  // lands within the engine's pick slop of one goes to the nearest of them.
  virtual bool takesPointer() const { return false; }

  // Named operations: bound to UI buttons and raised by animation events. A class's own operations
  // (ownOperations) come first; bound ones after.
  void bindOperation(std::string name, std::function<void()> fn) { operations_[std::move(name)] = std::move(fn); }
  bool hasOperation(std::string_view name) const {
    return ownIndex(name) >= 0 || operations_.find(name) != operations_.end();
  }
  // Runs the named operation; false when this behaviour has none of that name.
  bool invoke(std::string_view name);
  std::vector<std::string> operationNames() const;

  bool started() const { return started_; }
  // Stops one timed routine of this behaviour.
  void stopRoutine(const Routine& r);

 protected:
  // Scaled frame time (the fixed step inside physics hooks).
  float deltaTime() const;
  // Operations that every instance of a class answers, named without binding, so that a behaviour
  // made by the thousand allocates nothing for them: their names, and the call of the one at an index.
  virtual std::span<const std::string_view> ownOperations() const { return {}; }
  virtual void runOwnOperation(size_t /*index*/) {}

 private:
  int ownIndex(std::string_view name) const {
    const auto own = ownOperations();
    for (size_t k = 0; k < own.size(); ++k) {
      if (own[k] == name) {
        return int(k);
      }
    }
    return -1;
  }
  // Kills every timed routine it still has (it is being freed).
  void killRoutines();
  friend class Engine;
  friend class Scene;
  friend struct Routine::promise_type;
  bool started_ = false;
  std::vector<uint64_t> routines_;
  std::map<std::string, std::function<void()>, std::less<>> operations_;
};

}  // namespace bb
