#pragma once
// Entity: name, tag, active flag, a transform with parent and children, and the components it owns.
// World values are computed through the parent chain; a change stamp per entity lets systems (physics,
// drawing) see whether a world transform changed since they last looked.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Math.h"

namespace bb {

class Scene;
class Engine;

// The tag of an entity that was given none.
inline constexpr std::string_view kUntagged = "Untagged";

class Entity {
 public:
  Entity(Scene& scene, EntityId id, std::string name, uint64_t serial);
  ~Entity();
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  EntityId id() const { return id_; }
  uint64_t serial() const { return serial_; }
  Scene& scene() const { return *scene_; }
  Engine& engine() const;

  const std::string& name() const { return name_; }
  void setName(std::string name);
  const std::string& tag() const { return tag_; }
  // Traced, since a tag is a character's role.
  void setTag(std::string tag);
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Deactivating ends the timed routines of every behaviour in this subtree.
  void setActive(bool active);
  // True from destroy until the end of the frame (the entity still reads normally meanwhile).
  bool destroyPending() const { return destroyPending_; }

  // Transform. Local values are relative to the parent; world values go through the parent chain.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(Vec3 p);
  void setLocalRotation(Quat q);
  void setLocalScale(Vec3 s);
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(Vec3 world);
  void setRotation(Quat world);
  Vec3 eulerAngles() const { return toEuler(rotation()); }
  void setEulerAngles(Vec3 degrees) { setRotation(fromEuler(degrees)); }
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Mat4 localToWorld() const;
  // Stamp of the latest transform change of this entity or any ancestor.
  uint64_t worldStamp() const;

  Entity* parent() const { return parent_; }
  const std::vector<Entity*>& children() const { return children_; }
  // Attach to a new parent (or none), keeping the world pose unless told otherwise.
  void setParent(Entity* parent, bool keepWorld = true);
  bool isDescendantOf(const Entity& other) const;
  // Descendant by slash-separated path of child names; finds inactive ones too.
  Entity* find(std::string_view path) const;
  Entity* child(std::string_view name) const;

  // Components, in the order they were added.
  template <class T, class... Args>
  T& add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    c->typeKey_ = typeKey<T>();
    attach(std::move(c));
    return ref;
  }
  // First (and every) component of class T or, unless T is final, of a class derived from it.
  template <class T>
  T* get() const {
    for (const auto& c : components_) {
      if (T* t = as<T>(c.get()); t && !c->destroyPending()) {
        return t;
      }
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> getAll() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (T* t = as<T>(c.get()); t && !c->destroyPending()) {
        out.push_back(t);
      }
    }
    return out;
  }
  template <class T>
  static T* as(Component* c) {
    // A final class has no subclasses: its key alone tells, without walking the class tree.
    if constexpr (std::is_final_v<T>) {
      return c->typeKey() == typeKey<T>() ? static_cast<T*>(c) : nullptr;
    } else if constexpr (std::is_same_v<T, Behaviour>) {
      return c->asBehaviour();
    } else {
      return dynamic_cast<T*>(c);
    }
  }
  // First component of T on this entity or its active descendants (depth first), and all of them.
  template <class T>
  std::vector<T*> getInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* componentBySerial(uint64_t serial) const;
  // Rises whenever a component is added here or one of them is destroyed (and when it is freed), so
  // that a look-up kept between frames (CachedComponent) knows when to look again.
  uint64_t componentStamp() const { return componentStamp_; }

  // Calls the named operation on every behaviour of this entity that has one (animation events).
  void sendEvent(std::string_view name);

 private:
  friend class Scene;
  friend class Engine;
  void attach(std::unique_ptr<Component> c);
  void touch();
  void refreshActive(bool parentActive);
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) {
      return;
    }
    for (auto* t : getAll<T>()) {
      out.push_back(t);
    }
    for (auto* c : children_) {
      c->collectInChildren<T>(out, includeInactive);
    }
  }

  Scene* scene_;
  EntityId id_;
  uint64_t serial_;
  std::string name_;
  std::string tag_{kUntagged};
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  Vec3 localPosition_{0.0f};
  Quat localRotation_ = identityRotation();
  Vec3 localScale_{1.0f};
  uint64_t stamp_ = 0;
  uint64_t componentStamp_ = 0;
  Entity* parent_ = nullptr;
  std::vector<Entity*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// Entity::get<T>() of one entity, kept for a behaviour that asks for the same component every frame:
// looked up again only after the entity's components changed, and keyed by the entity's serial
// (never reused) so that another entity at the same address is never answered from it.
template <class T>
class CachedComponent {
 public:
  T* get(const Entity& e) {
    if (e.serial() != entity_ || e.componentStamp() != stamp_) {
      found_ = e.get<T>();
      entity_ = e.serial();
      stamp_ = e.componentStamp();
    }
    return found_;
  }

 private:
  uint64_t entity_ = 0;  // serials start at 1
  uint64_t stamp_ = 0;
  T* found_ = nullptr;
};

}  // namespace bb
