/*
 * Keeps an entity's place in the tree, its local transform and its components, and tells the scene
 * when any of them change. Local values are stored, while world values are worked out by walking
 * parent_ on each call. Transform setters end in touch, which takes a new stamp from the scene,
 * and worldStamp compares stamps up the chain. Activity works the other way: it is pushed down the
 * children and cached in activeInHierarchy_.
 */
#include "platform/Entity.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/Scene.h"

namespace bb {

Entity::Entity(Scene& scene, EntityId id, std::string name, uint64_t serial)
    : scene_(&scene), id_(id), serial_(serial), name_(std::move(name)), stamp_(scene.nextStamp()) {}

Entity::~Entity() = default;

Engine& Entity::engine() const { return scene_->engine(); }

// Works only once attach has set entity_, so a component's constructor is too early to call it.
Engine& Component::engine() const { return entity_->engine(); }

void Entity::setTag(std::string tag) {
  if (tag == tag_) {
    return;
  }
  // tag_ already holds the new tag when the scene is told, so the old one has to travel
  // separately.
  const std::string from = std::exchange(tag_, std::move(tag));
  scene_->retagged(*this, from);
  scene_->layoutChanged();
  Trace& tr = engine().trace();
  if (tr.enabled()) {
    tr.event("tag", {{"name", name_}, {"tag", tag_}});
  }
}

void Entity::setActive(bool active) {
  if (active == activeSelf_) {
    return;
  }
  activeSelf_ = active;
  scene_->layoutChanged();
  // Routines are killed only on a change from active to inactive. Under an inactive parent this is
  // already false, so switching the entity off ends nothing more.
  const bool was = activeInHierarchy_;
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
  if (was && !activeInHierarchy_) {
    engine().killRoutinesIn(*this);
  }
  touch();
}

void Entity::refreshActive(bool parentActive) {
  activeInHierarchy_ = parentActive && activeSelf_;
  for (Entity* c : children_) {
    c->refreshActive(activeInHierarchy_);
  }
}

// Descendants are not stamped here; they pick the change up through worldStamp.
void Entity::touch() {
  stamp_ = scene_->nextStamp();
  if (parent_) {
    scene_->layoutChanged();
  }
}

void Entity::setName(std::string name) {
  name_ = std::move(name);
  scene_->layoutChanged();
}

// With own stamp 5 and a parent stamped 9 the answer is 9. This relies on nextStamp handing out
// rising values.
uint64_t Entity::worldStamp() const {
  uint64_t s = stamp_;
  for (const Entity* p = parent_; p; p = p->parent_) {
    s = std::max(s, p->stamp_);
  }
  return s;
}

void Entity::setLocalPosition(Vec3 p) {
  localPosition_ = p;
  touch();
}
void Entity::setLocalRotation(Quat q) {
  localRotation_ = glm::normalize(q);
  touch();
}
void Entity::setLocalScale(Vec3 s) {
  localScale_ = s;
  touch();
}

Mat4 Entity::localToWorld() const {
  // Applied right to left: scale, then rotation, then translation.
  Mat4 m =
      glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1.0f), localScale_);
  return parent_ ? parent_->localToWorld() * m : m;
}

Vec3 Entity::position() const {
  if (!parent_) {
    return localPosition_;
  }
  // An entity's own rotation and scale do not move its origin, so the parent's matrix is enough.
  return Vec3(parent_->localToWorld() * Vec4(localPosition_, 1.0f));
}

Quat Entity::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

// Multiplies axis by axis and ignores rotation, so skew from a rotated child under an uneven scale
// is not represented.
Vec3 Entity::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Entity::setPosition(Vec3 world) {
  if (!parent_) {
    setLocalPosition(world);
    return;
  }
  setLocalPosition(Vec3(glm::inverse(parent_->localToWorld()) * Vec4(world, 1.0f)));
}

void Entity::setRotation(Quat world) { setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world); }

bool Entity::isDescendantOf(const Entity& other) const {
  for (const Entity* p = parent_; p; p = p->parent_) {
    if (p == &other) {
      return true;
    }
  }
  return false;
}

void Entity::setParent(Entity* parent, bool keepWorld) {
  if (parent == parent_) {
    return;
  }
  assert((!parent || (parent != this && !parent->isDescendantOf(*this))) &&
         "setParent: an entity cannot become a child of itself or of its own descendant");
  // Repeats the assert's test for builds without asserts: a cycle would make every walk up parent_
  // endless.
  if (parent && (parent == this || parent->isDescendantOf(*this))) {
    return;
  }
  // The world pose must be read before parent_ changes, as it is computed through the old chain.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  if (parent_) {
    std::erase(parent_->children_, this);
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
  }
  scene_->layoutChanged();
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
    // World scale 6 under a parent scale of 2 gives local 3; a zero parent axis keeps the world
    // value instead of dividing by zero.
    setLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z));
  }
  const bool was = activeInHierarchy_;
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
  if (was && !activeInHierarchy_) {
    engine().killRoutinesIn(*this);
  }
  // Needed even when the local values stay the same: moving from a parent stamped 9 to one stamped
  // 3 could otherwise lower worldStamp.
  touch();
}

Entity* Entity::child(std::string_view name) const {
  for (Entity* c : children_) {
    if (c->name_ == name && !c->destroyPending_) {
      return c;
    }
  }
  return nullptr;
}

// "arm/hand" looks up "arm" here, then "hand" under it. An empty path gives this entity itself.
Entity* Entity::find(std::string_view path) const {
  const Entity* cur = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    cur = cur->child(part);
    if (!cur) {
      return nullptr;
    }
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Entity*>(cur);
}

// Unlike get, this also returns a component whose destruction is pending.
Component* Entity::componentBySerial(uint64_t serial) const {
  // Components are added with rising serials and only ever removed, so the list stays sorted.
  auto it = std::lower_bound(components_.begin(), components_.end(), serial,
                             [](const std::unique_ptr<Component>& c, uint64_t s) { return c->serial_ < s; });
  return it != components_.end() && (*it)->serial_ == serial ? it->get() : nullptr;
}

void Entity::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->entity_ = this;
  components_.push_back(std::move(c));
  // Raised before onAttach, so a CachedComponent asked from inside that hook already looks again.
  ++componentStamp_;
  scene_->layoutChanged();
  scene_->registerComponent(raw);
  raw->onAttach();
  engine().componentAttached(*raw);
}

void Entity::sendEvent(std::string_view name) {
  engine().forBehaviours(*this, [&](Behaviour& b) {
    if (b.hasOperation(name)) {
      b.invoke(name);
    }
  });
}

}  // namespace bb
