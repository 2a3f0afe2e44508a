#pragma once
// Scene: the live entities of the loaded scene, in creation order, with the lookups the game uses.
// Slots and their generations live as long as the Scene object (which lives as long as its Engine), so
// handles from an unloaded scene read empty after the load.
#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Buffers.h"
#include "platform/Entity.h"
#include "platform/Handle.h"
#include "platform/SlotPool.h"
#include "platform/StringHash.h"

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
  // Every entity with this tag, in creation order, inactive and destroy-pending ones too (as
  // entities() lists them); valid until the next tag change or flush.
  std::span<Entity* const> tagged(std::string_view tag) const;
  // fn(entity) for every entity with one of these (distinct) tags, in creation order: what a walk
  // of entities() would meet of them, without reading every other entity's tag.
  template <class F>
  void eachTagged(std::span<const std::string_view> tags, F&& fn) const {
    constexpr size_t kMost = 8;
    std::span<Entity* const> lists[kMost];
    const size_t n = std::min(tags.size(), kMost);
    for (size_t k = 0; k < n; ++k) {
      lists[k] = tagged(tags[k]);
    }
    for (;;) {
      std::span<Entity* const>* next = nullptr;
      for (size_t k = 0; k < n; ++k) {
        if (!lists[k].empty() && (!next || lists[k].front()->serial() < next->front()->serial())) {
          next = &lists[k];
        }
      }
      if (!next) {
        return;
      }
      Entity* e = next->front();
      *next = next->subspan(1);
      fn(*e);
    }
  }
  // Root-level lookup by slash path ("Canvas/Play"), inactive ones too.
  Entity* findPath(std::string_view path) const;

  // Components of exactly class T (not destroyed), in creation order; activeOnly filters by
  // the entity's active state.
  template <class T>
  std::vector<T*> componentsOf(bool activeOnly = true) const {
    std::vector<T*> out;
    collect<T>(out, activeOnly);
    return out;
  }
  // The same into a buffer of the caller's (cleared first), as pointers to T or to a base of it, so
  // that a list asked for every frame reuses its memory.
  template <class T, class As = T>
  void collect(std::vector<As*>& out, bool activeOnly = true) const {
    out.clear();
    const std::vector<Component*>* list = listOf(typeKey<T>());
    if (!list) {
      return;
    }
    reserveGrowing(out, list->size());
    for (Component* c : *list) {
      if (counts(c, activeOnly)) {
        out.push_back(static_cast<T*>(c));
      }
    }
  }
  template <class T>
  T* first(bool activeOnly = true) const {
    if (const std::vector<Component*>* list = listOf(typeKey<T>())) {
      for (Component* c : *list) {
        if (counts(c, activeOnly)) {
          return static_cast<T*>(c);
        }
      }
    }
    return nullptr;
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
  void registerComponent(Component* c);
  // Keeps byTag_ in step with an entity's tag change (called after it).
  void retagged(Entity& e, std::string_view from);
  void untag(Entity& e, std::string_view tag);
  const std::vector<Component*>* listOf(TypeKey type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : &it->second;
  }
  static bool counts(const Component* c, bool activeOnly) {
    return !c->destroyPending() && (!activeOnly || c->entity().activeInHierarchy());
  }
  // Transform change stamps of this scene's entities (Entity::worldStamp); only compared for change.
  uint64_t nextStamp() { return ++lastStamp_; }
  // Frees entities and components whose destruction is pending; returns how many entities.
  size_t flush();
  // flush()'s working lists, kept between frames so that a frame's destructions allocate nothing.
  struct FlushBuffers {
    std::vector<std::pair<EntityId, uint64_t>> pending;
    std::vector<Component*> dead;  // every component retired in this flush
    std::vector<Behaviour*> deadBehaviours;
    std::vector<std::unique_ptr<Component>> deadComponents;
    std::vector<Entity*> doomed, walk;
    std::vector<std::unique_ptr<Entity>> graveyard;
  };
  size_t flushWith(FlushBuffers& buf);
  size_t freeDoomed(FlushBuffers& buf);
  void dropFromLists(FlushBuffers& buf);
  void clear();
  // Destruction of an entity (and its subtree) at the next flush.
  void markDestroyed(Entity& e);
  void retire(Component* c, std::vector<Component*>& dead);
  // Destruction of a component alone at the next flush.
  void markDestroyed(Component& c) { pendingComponents_.emplace_back(c.entity().id(), c.serial()); }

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
  std::unordered_map<TypeKey, std::vector<Component*>> byType_;
  std::vector<Behaviour*> behaviours_;
  // Entities by tag, in creation order, for findWithTag; the default tag, which nearly every entity
  // carries, is left out (a search for it walks order_).
  std::unordered_map<std::string, std::vector<Entity*>, StringHash, std::equal_to<>> byTag_;
  std::vector<std::pair<EntityId, uint64_t>> pendingComponents_;  // destroyed alone since the last flush
  bool anyEntityPending_ = false;                                 // skips the per-frame walk when nothing was destroyed
  uint64_t layoutStamp_ = 0;
  std::vector<Entity*> pendingRoots_;  // destroyed since the last flush (their subtrees go too)
  FlushBuffers flushBuffers_;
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
