#pragma once
#include <cstdint>
#include <string>

namespace bb {

class Entity;
class Engine;
class Behaviour;

// One address per component class, for look-ups by exact class without RTTI walks.
using TypeKey = const void*;
template <class T>
TypeKey typeKey() {
  static const char key = 0;
  return &key;
}

// Base of everything an entity owns: physics bodies, colliders, animators, UI widgets, behaviours.
// Components are created by Entity::add and freed by the engine at the end of the frame in which
// they (or their entity) were destroyed. `serial` rises with creation and never repeats in a run, so
// it gives the creation order and identifies the component inside handles.
class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Entity& entity() const { return *entity_; }
  Engine& engine() const;
  uint64_t serial() const { return serial_; }
  // True from the destroy call until the component is freed at the end of the frame.
  bool destroyPending() const { return destroyPending_; }
  // Name of the concrete class as the dump shows it.
  virtual std::string typeName() const = 0;
  // The class it was added as (Entity::add<T>).
  TypeKey typeKey() const { return typeKey_; }
  // This component as a behaviour, or nullptr.
  Behaviour* asBehaviour() const { return behaviour_; }

  // Called right after the component is attached (once its entity is in the scene).
  virtual void onAttach() {}
  // Called when the component is about to be freed (entity destroyed or scene unloaded).
  virtual void onDetach() {}

 protected:
  // How many creation serials the component takes (at least one): a component standing for many
  // (MeshBatch) takes as many as they would, so everything made after it keeps its serial (the
  // serials seed looks, such as each character's pose).
  uint64_t serialSpan_ = 1;

 private:
  friend class Entity;
  friend class Scene;
  friend class Engine;
  friend class Behaviour;
  Entity* entity_ = nullptr;
  uint64_t serial_ = 0;
  TypeKey typeKey_ = nullptr;
  Behaviour* behaviour_ = nullptr;  // set by Behaviour's constructor
  bool destroyPending_ = false;
};

}  // namespace bb
