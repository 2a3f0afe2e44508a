#pragma once
// Scene: the live entities of the loaded scene, in creation order, with the lookups the game uses.
// Slots and their generations live as long as the Scene object (which lives as long as its Engine), so
// handles from an unloaded scene read empty after the load.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/Entity.h"
#include "platform/Handle.h"
#include "platform/SlotPool.h"

namespace bb {

class Engine;
class Behaviour;

class Scene {
 public:
  explicit Scene(Engine& engine) : engine_(engine) {}
  ~Scene();
  Engine& engine() const { return engine_; }

  // A new empty entity, optionally under a parent (local transform identity).
  Entity& create(std::string name, Entity* parent = nullptr);
  // The entity behind a handle, or nullptr once it has been freed.
  Entity* get(EntityId id) const;

  // Active entities only, first in creation order.
  Entity* findByName(std::string_view name) const;
  Entity* findWithTag(std::string_view tag) const;
  // Root-level lookup by slash path ("Canvas/Play"), inactive ones too.
  Entity* findPath(std::string_view path) const;

  // Components of exactly class T (not destroyed), in creation order; activeOnly filters by
  // the entity's active state.
  template <class T>
  std::vector<T*> componentsOf(bool activeOnly = true) const {
    std::vector<T*> out;
    auto it = byType_.find(std::type_index(typeid(T)));
    if (it == byType_.end()) {
      return out;
    }
    out.reserve(it->second.size());
    for (Component* c : it->second) {
      if (c->destroyPending()) {
        continue;
      }
      if (activeOnly && !c->entity().activeInHierarchy()) {
        continue;
      }
      out.push_back(static_cast<T*>(c));
    }
    return out;
  }
  template <class T>
  T* first(bool activeOnly = true) const {
    auto all = componentsOf<T>(activeOnly);
    return all.empty() ? nullptr : all.front();
  }

  // Every entity, in creation order (including those whose destruction is pending).
  const std::vector<Entity*>& entities() const { return order_; }
  std::vector<Entity*> roots() const;
  size_t size() const { return order_.size(); }
  // Every behaviour, in creation order (including those whose destruction is pending).
  const std::vector<Behaviour*>& behaviours() const { return behaviours_; }
  // Rises whenever an entity tree changes in a way drawing caches: an entity made or freed, a
  // parent, active flag, name or tag changed, a component added or destroyed, or a child's local
  // transform set. Root transforms do not count: they move every step.
  uint64_t layoutStamp() const { return layoutStamp_; }
  void layoutChanged() { ++layoutStamp_; }

 private:
  friend class Entity;
  friend class Engine;
  void registerComponent(Component* c, std::type_index type);
  // Transform change stamps of this scene's entities (Entity::worldStamp); only compared for change.
  uint64_t nextStamp() { return ++lastStamp_; }
  // Frees entities and components whose destruction is pending; returns how many entities.
  size_t flush();
  void clear();
  // Destruction of an entity (and its subtree) at the next flush.
  void markDestroyed(Entity& e);
  void retire(Component* c, std::vector<std::type_index>& touched);

  struct Slot {
    uint32_t generation = 1;
    bool live = false;
    std::unique_ptr<Entity> entity;
  };
  Engine& engine_;
  SlotPool<Slot> slots_;
  uint64_t lastSerial_ = 0;  // creation order of entities and components, per engine (never reset)
  uint64_t lastStamp_ = 0;
  std::vector<Entity*> order_;
  std::unordered_map<std::type_index, std::vector<Component*>> byType_;
  std::unordered_map<Component*, std::type_index> typeOf_;
  std::vector<Behaviour*> behaviours_;
  bool anyComponentPending_ = false;
  bool anyEntityPending_ = false;  // skips the per-frame walk when nothing was destroyed
  uint64_t layoutStamp_ = 0;
  std::vector<Entity*> pendingRoots_;  // destroyed since the last flush (their subtrees go too)
};

// A handle to an entity that reads empty once it is freed.
class EntityRef {
 public:
  EntityRef() = default;
  EntityRef(Entity* e) : scene_(e ? &e->scene() : nullptr), id_(e ? e->id() : EntityId{}) {}  // NOLINT
  EntityRef(Entity& e) : EntityRef(&e) {}                                                     // NOLINT
  Entity* get() const { return scene_ ? scene_->get(id_) : nullptr; }
  Entity* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // Shows or hides the target; nothing once it is gone.
  void setActive(bool v) const {
    if (Entity* e = get()) {
      e->setActive(v);
    }
  }
  EntityId id() const { return id_; }
  friend bool operator==(const EntityRef& a, const EntityRef& b) { return a.id_ == b.id_; }

 private:
  Scene* scene_ = nullptr;
  EntityId id_;
};

// A handle to a component (or behaviour) of class T that reads empty once the component or its
// entity is destroyed. A call through an empty handle does nothing (see call()).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* c) : entity_(c ? &c->entity() : nullptr), serial_(c ? c->serial() : 0) {}  // NOLINT
  T* get() const {
    Component* c = component();
    return c ? static_cast<T*>(c) : nullptr;
  }
  // The target as a plain component; needs no definition of T.
  Component* component() const {
    Entity* e = entity_.get();
    return e ? e->componentBySerial(serial_) : nullptr;
  }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // Calls f(T&) when the target is there; nothing otherwise.
  template <class F>
  void call(F&& f) const {
    if (T* t = get()) {
      f(*t);
    }
  }

 private:
  EntityRef entity_;
  uint64_t serial_ = 0;
};

}  // namespace bb
