// Game-facing state of bodies, colliders and agents. Setters record; the physics and navigation
// systems pick the changes up before their next step, so game code never waits on them.
#include "platform/Catalogue.h"
#include "platform/NavAgent.h"
#include "platform/RigidBody.h"
#include "platform/UI.h"

namespace bb {

void RigidBody::onAttach() {}
// A body that no backend holds skips the call. Clearing the pointer afterwards makes a second
// detach do nothing.
void RigidBody::onDetach() {
  if (backend) {
    backend->detach(*this);
  }
  backend = nullptr;
}
void RigidBody::setMass(float m) {
  mass_ = m;
  configDirty = true;
}
void RigidBody::setKinematic(bool k) {
  if (k == kinematic_) {
    return;
  }
  kinematic_ = k;
  configDirty = true;
}
Vec3 RigidBody::velocity() const { return velocity_; }
void RigidBody::setVelocity(Vec3 v) {
  velocity_ = v;
  velocityDirty = true;
}
Vec3 RigidBody::angularVelocity() const { return angular_; }
void RigidBody::setAngularVelocity(Vec3 w) {
  angular_ = w;
  velocityDirty = true;
}
// Forces add up instead of replacing each other: pushes of (0, 1, 0) and (0, 2, 0) add (0, 3, 0)
// to what is pending.
void RigidBody::addForce(Vec3 force) { pendingForce_ += force; }
void RigidBody::setFreezeRotation(bool f) {
  freezeRotation_ = f;
  configDirty = true;
}

Collider* Collider::boxOn(Entity& e, Vec3 size, Vec3 center, bool trigger) {
  return &e.add<Collider>(ColliderShape::Box, size, center, trigger);
}
void Collider::onAttach() {}
void Collider::onDetach() {
  if (backend) {
    backend->detach(*this);
  }
  backend = nullptr;
}
// The walk starts at the collider's own entity and climbs through its parents, so the nearest body
// wins. A collider with no body up to the root gets nullptr.
RigidBody* Collider::attachedRigidbody() const {
  for (const Entity* e = &entity(); e; e = e->parent()) {
    if (auto* rb = e->get<RigidBody>()) {
      return rb;
    }
  }
  return nullptr;
}

void NavAgent::onAttach() {}
void NavAgent::onDetach() {
  if (backend) {
    backend->detach(*this);
  }
  backend = nullptr;
}
void NavAgent::setEnabled(bool e) {
  enabled_ = e;
  dirty = true;
}
void NavAgent::setSpeed(float s) {
  if (s == speed_) {
    return;
  }
  speed_ = s;
  dirty = true;
}
void NavAgent::setDestination(Vec3 d) {
  // Asking again for the same point leaves dirty alone. The hasDestination_ test lets the first
  // request through even when it equals the value destination_ started with.
  if (hasDestination_ && d == destination_) {
    return;
  }
  destination_ = d;
  hasDestination_ = true;
  dirty = true;
}

}  // namespace bb

namespace bb {

// Widgets without a UIRect, or whose rect misses the point, drop out. Among hits on layers 0, 2
// and 2 the last one is returned, because an equal layer replaces the earlier find.
Entity* buttonAt(const Scene& scene, Vec2 p, Vec2 screen) {
  Entity* best = nullptr;
  int bestLayer = -1;
  for (Button* b : scene.componentsOf<Button>()) {
    auto* r = b->entity().get<UIRect>();
    if (!r || !r->contains(p, screen)) {
      continue;
    }
    // Later (and higher layer) widgets are drawn on top, so they take the press.
    if (r->layer >= bestLayer) {
      best = &b->entity();
      bestLayer = r->layer;
    }
  }
  return best;
}

void translateTexts(Scene& scene, const Catalogue& catalogue) {
  for (Text* t : scene.componentsOf<Text>(false)) {
    // A text without a key keeps what it shows. The key itself is left in place, so the same
    // widgets can be translated again with another catalogue.
    if (!t->key.empty()) {
      t->text = std::string(catalogue.translate(t->key));
    }
  }
  for (WorldLabel* l : scene.componentsOf<WorldLabel>(false)) {
    if (!l->key.empty()) {
      l->text = std::string(catalogue.translate(l->key));
    }
  }
}

}  // namespace bb
