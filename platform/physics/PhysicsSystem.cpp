// The physics system; the step's stages are described in PhysicsSystem.h.
//
// Bookkeeping:
// - A body record owns one world object; the colliders that move with it (its entity's and those of
//   descendants without a body of their own) are its colliders. A collider on a descendant is placed
//   by the local transforms between it and the body, so the body's own motion never changes its
//   description and only a real edit (shape, size, offset, relative pose, activity) re-adds it.
// - A collider without a body is a static object of its own, moved and scaled with its entity.
// - User values are (generation << 32 | slot) of the records, checked on every look-up.
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/Scene.h"

namespace bb {

namespace {

Mat4 localMatrix(const Entity& e) {
  return glm::translate(Mat4(1.0f), e.localPosition()) * glm::mat4_cast(e.localRotation()) *
         glm::scale(Mat4(1.0f), e.localScale());
}

int depthOf(const Entity& e) {
  int d = 0;
  for (const Entity* p = e.parent(); p; p = p->parent()) {
    ++d;
  }
  return d;
}

// Active as far as the body is concerned: every entity from `e` up to (not including) `body` is
// switched on. The body's own activity is its object's enabled flag.
bool activeUpTo(const Entity& e, const Entity& body) {
  for (const Entity* x = &e; x && x != &body; x = x->parent()) {
    if (!x->activeSelf()) {
      return false;
    }
  }
  return true;
}

bool sameDesc(const phys::ColliderDesc& a, const phys::ColliderDesc& b) {
  return a.shape == b.shape && a.halfExtents == b.halfExtents && a.radius == b.radius && a.height == b.height &&
         a.offset == b.offset && a.rotation == b.rotation && a.trigger == b.trigger && a.user == b.user;
}

uint64_t userOf(uint32_t slot, uint32_t generation) { return (uint64_t{generation} << 32) | slot; }

// Gives every component of the scene that no backend holds yet a fresh slot of `pool`, in scene
// order; the new slots are added to `fresh` where given. `found` is scratch, kept by the caller.
template <class C, class Rec>
void adopt(Scene& scene, std::vector<C*>& found, PhysicsBackend& backend, SlotPool<Rec>& pool, C* Rec::*held,
           std::vector<uint32_t>* fresh) {
  scene.collect<C>(found, false);
  for (C* c : found) {
    if (c->backend) {
      continue;
    }
    const uint32_t slot = pool.acquireFresh();
    pool[slot].*held = c;
    c->backend = &backend;
    c->backendId = slot;
    if (fresh) {
      fresh->push_back(slot);
    }
  }
}

}  // namespace

struct PhysicsSystem::BodyRec {
  uint32_t generation = 1;
  bool live = false;
  RigidBody* rb = nullptr;  // valid until detach(RigidBody&)
  phys::ObjectId object;
  // What the world was last given (or what we wrote back), to tell game writes from our own.
  uint64_t stamp = 0;
  EntityId parent;
  Vec3 localPosition{0.0f};
  Quat localRotation = identityRotation();
  Vec3 scale{1.0f};
  Vec3 position{0.0f};
  Quat rotation = identityRotation();
  int depth = 0;
  bool dragged = false;  // an ancestor moved it: write the simulated pose back even at rest
  bool enabled = true;
  bool kinematic = false;
  bool freeze = false;
  float mass = 1.0f;
  float friction = 0.0f;
  float restitution = 0.0f;
  std::vector<uint32_t> colliders;    // collider slots that move with this body
  std::vector<phys::ObjectId> apart;  // objects of the ancestor bodies it is set apart from
};

struct PhysicsSystem::ColliderRec {
  uint32_t generation = 1;
  bool live = false;
  bool homed = false;       // owner resolved
  Collider* col = nullptr;  // valid until detach(Collider&)
  int32_t body = -1;        // owning body slot, -1 for a static object of its own
  phys::ObjectId object;    // its static object, or the body's object while it is in it
  phys::ColliderId id;      // none while it is out of the world
  uint64_t stamp = 0;
  bool enabled = true;  // static objects: the enabled flag given to the world
  Vec3 scale{1.0f};     // static objects: the scale given to the world
  // The component's fields as last described, to notice edits game code makes in place.
  ColliderShape shape = ColliderShape::Box;
  Vec3 size{0.0f};
  Vec3 center{0.0f};
  bool trigger = false;
  phys::ColliderDesc desc;
};

struct PhysicsSystem::Event {
  // One side, by ids: resolved again when the event is delivered.
  struct Side {
    EntityId entity;
    uint64_t collider = 0;
    EntityId bodyEntity;  // none without a body
    uint64_t body = 0;
  };
  enum Kind : uint8_t { Enter, Stay, Exit } kind = Enter;
  bool trigger = false;
  Side a, b;
};

PhysicsSystem::PhysicsSystem(Engine& engine) : engine_(engine) {}

PhysicsSystem::~PhysicsSystem() {
  release();
  world_.reset();
}

// ---------------------------------------------------------------- records

void PhysicsSystem::freeBody(uint32_t slot) {
  BodyRec& b = bodies_[slot];
  b.rb = nullptr;
  b.colliders.clear();
  bodies_.release(slot);
}

void PhysicsSystem::freeCollider(uint32_t slot) {
  colliders_[slot].col = nullptr;
  colliders_.release(slot);
}

PhysicsSystem::BodyRec* PhysicsSystem::bodyOf(const RigidBody* rb) {
  if (!rb || rb->backend != this || rb->backendId >= bodies_.size()) {
    return nullptr;
  }
  BodyRec& b = bodies_[rb->backendId];
  return b.live && b.rb == rb ? &b : nullptr;
}

const PhysicsSystem::ColliderRec* PhysicsSystem::colliderByUser(uint64_t user) const {
  return colliders_.get(Id<ColliderRec>{uint32_t(user), uint32_t(user >> 32)});
}

// Takes a collider out of the object it is in (its own static object goes altogether).
void PhysicsSystem::unlink(uint32_t slot) {
  ColliderRec& c = colliders_[slot];
  if (c.body >= 0) {
    BodyRec& b = bodies_[uint32_t(c.body)];
    std::erase(b.colliders, slot);
    // An object about to go with its body needs no reshaping first.
    const bool bodyGoing = b.rb && (b.rb->destroyPending() || b.rb->entity().destroyPending());
    if (c.id && world_ && !bodyGoing) {
      world_->removeCollider(c.id);
    }
  } else if (c.object && world_) {
    world_->remove(c.object);
  }
  c.id = {};
  c.object = {};
  c.body = -1;
}

void PhysicsSystem::release() {
  for (BodyRec& b : bodies_) {
    if (b.live && b.rb) {
      b.rb->backend = nullptr;
    }
  }
  for (ColliderRec& c : colliders_) {
    if (c.live && c.col) {
      c.col->backend = nullptr;
    }
  }
  bodies_.clear();
  colliders_.clear();
  newBodies_.clear();
  events_.clear();
  if (world_) {
    world_->clear();  // as a new world, keeping Bullet's pools for the next scene
  }
  ++rayMemoStamp_;  // its answers name components of the scene that goes
  rayMemoCount_ = 0;
}

void PhysicsSystem::ensureWorld() {
  if (!world_) {
    world_ = std::make_unique<phys::PhysicsWorld>();
  }
}

phys::PhysicsWorld& PhysicsSystem::world() {
  ensureWorld();
  return *world_;
}

// ---------------------------------------------------------------- scene

void PhysicsSystem::sceneLoaded() {
  release();
  ensureWorld();
}

void PhysicsSystem::sceneUnloading() { release(); }

void PhysicsSystem::detach(RigidBody& rb) {
  BodyRec* b = bodyOf(&rb);
  if (!b) {
    return;
  }
  // Its colliders find a new home on the next step (an ancestor's body, or static).
  for (uint32_t c : b->colliders) {
    ColliderRec& rec = colliders_[c];
    rec.id = {};
    rec.object = {};
    rec.body = -1;
    rec.homed = false;
  }
  b->colliders.clear();
  if (b->object && world_) {
    world_->remove(b->object);
  }
  freeBody(rb.backendId);
  rb.backend = nullptr;
}

void PhysicsSystem::detach(Collider& col) {
  if (col.backend != this || col.backendId >= colliders_.size()) {
    return;
  }
  ColliderRec& c = colliders_[col.backendId];
  if (!c.live || c.col != &col) {
    return;
  }
  unlink(col.backendId);
  freeCollider(col.backendId);
  col.backend = nullptr;
}

// ---------------------------------------------------------------- step stages

void PhysicsSystem::discover() {
  Scene& scene = engine_.scene();
  newBodies_.clear();
  adopt(scene, foundBodies_, *this, bodies_, &BodyRec::rb, &newBodies_);
  adopt(scene, foundColliders_, *this, colliders_, &ColliderRec::col, nullptr);
  // Colliders already in the world below a new body now move with it.
  for (uint32_t slot : newBodies_) {
    for (Collider* col : bodies_[slot].rb->entity().getInChildren<Collider>(true)) {
      if (col->backend == this) {
        colliders_[col->backendId].homed = false;
      }
    }
  }
}

void PhysicsSystem::rehome() {
  for (uint32_t slot = 0; slot < colliders_.size(); ++slot) {
    ColliderRec& c = colliders_[slot];
    if (!c.live) {
      continue;
    }
    const Entity& e = c.col->entity();
    if (c.homed) {
      // A collider on its body's own entity keeps that body; others may have been re-parented.
      if (c.body >= 0 && &bodies_[uint32_t(c.body)].rb->entity() == &e) {
        continue;
      }
      if (e.worldStamp() == c.stamp) {
        continue;
      }
    }
    const BodyRec* owner = bodyOf(c.col->attachedRigidbody());
    const int32_t next = owner ? int32_t(owner - bodies_.data()) : -1;
    if (next != c.body || !c.homed) {
      unlink(slot);
      c.body = next;
      if (next >= 0) {
        bodies_[uint32_t(next)].colliders.push_back(slot);
      }
      c.stamp = 0;  // described afresh below
    }
    c.homed = true;
  }
}

phys::ColliderDesc PhysicsSystem::describe(const ColliderRec& rec, const Entity* bodyEntity) const {
  const Collider& col = *rec.col;
  const Entity& e = col.entity();
  phys::ColliderDesc d;
  switch (col.shape) {
    case ColliderShape::Box:
      d.shape = phys::Shape::Box;
      d.halfExtents = col.size * 0.5f;
      break;
    case ColliderShape::Sphere:
      d.shape = phys::Shape::Sphere;
      d.radius = col.size.x;
      break;
    case ColliderShape::Capsule:
      d.shape = phys::Shape::Capsule;
      d.radius = col.size.x;
      d.height = col.size.y;
      break;
  }
  d.offset = col.center;
  d.trigger = col.isTrigger;
  d.user = userOf(uint32_t(&rec - colliders_.data()), rec.generation);
  if (!bodyEntity || bodyEntity == &e) {
    return d;
  }
  // On a descendant: placed by the local transforms between it and the body, in the body's
  // unscaled frame (the object's scale is the body's).
  Mat4 m(1.0f);
  Quat q = identityRotation();
  Vec3 s(1.0f);
  for (const Entity* x = &e; x && x != bodyEntity; x = x->parent()) {
    m = localMatrix(*x) * m;
    q = x->localRotation() * q;
    s *= glm::abs(x->localScale());
  }
  d.offset = Vec3(m * Vec4(col.center, 1.0f));
  d.rotation = glm::normalize(q);
  d.halfExtents *= s;
  d.radius *= d.shape == phys::Shape::Sphere ? std::max({s.x, s.y, s.z}) : std::max(s.x, s.z);
  d.height *= s.y;
  return d;
}

void PhysicsSystem::createObjects() {
  std::vector<phys::ColliderDesc> descs;
  std::vector<uint32_t> included;
  for (uint32_t slot : newBodies_) {
    BodyRec& b = bodies_[slot];
    if (!b.live || b.object) {
      continue;
    }
    RigidBody& rb = *b.rb;
    Entity& e = rb.entity();
    descs.clear();
    included.clear();
    for (uint32_t c : b.colliders) {
      ColliderRec& rec = colliders_[c];
      const Entity& ce = rec.col->entity();
      if (&ce != &e && !activeUpTo(ce, e)) {
        continue;
      }
      descs.push_back(describe(rec, &e));
      included.push_back(c);
    }
    b.kinematic = rb.isKinematic();
    b.mass = rb.mass();
    b.freeze = rb.freezeRotation();
    b.friction = rb.friction;
    b.restitution = rb.restitution;
    b.enabled = e.activeInHierarchy();
    b.position = e.position();
    b.rotation = e.rotation();
    b.scale = glm::abs(e.lossyScale());
    phys::ObjectDesc d;
    d.kind = b.kinematic ? phys::BodyKind::Kinematic : phys::BodyKind::Dynamic;
    d.mass = b.mass;
    d.position = b.position;
    d.rotation = b.rotation;
    d.scale = b.scale;
    d.lockRotation = b.freeze;
    d.friction = b.friction;
    d.restitution = b.restitution;
    d.enabled = b.enabled;
    d.user = userOf(slot, b.generation);
    d.colliders = descs;
    b.object = world_->create(d);
    rb.configDirty = false;
    const auto ids = world_->colliders(b.object);
    for (size_t k = 0; k < included.size() && k < ids.size(); ++k) {
      ColliderRec& rec = colliders_[included[k]];
      rec.object = b.object;
      rec.id = ids[k];
      rec.desc = descs[k];
      rec.shape = rec.col->shape;
      rec.size = rec.col->size;
      rec.center = rec.col->center;
      rec.trigger = rec.col->isTrigger;
      rec.col->configDirty = false;
      rec.stamp = &rec.col->entity() == &e ? 0 : rec.col->entity().worldStamp();
    }
    b.stamp = e.worldStamp();
    b.parent = e.parent() ? e.parent()->id() : EntityId{};
    b.localPosition = e.localPosition();
    b.localRotation = e.localRotation();
    b.depth = depthOf(e);
  }
  newBodies_.clear();
}

void PhysicsSystem::rescale(BodyRec& b, const Entity& e) {
  const Vec3 scale = glm::abs(e.lossyScale());
  if (scale != b.scale) {
    b.scale = scale;
    world_->setScale(b.object, scale);
  }
}

// A kinematic body follows its entity's world pose. Called before the step (game writes) and after
// the write-back (riders of a body that just moved), so that queries between steps find it where
// its entity is; the world derives the body's velocity from the whole move at the next step.
void PhysicsSystem::follow(BodyRec& b, bool jumped) {
  Entity& e = b.rb->entity();
  const uint64_t stamp = e.worldStamp();
  if (stamp == b.stamp && !jumped) {
    return;
  }
  phys::PhysicsWorld& w = *world_;
  rescale(b, e);
  const Vec3 p = e.position();
  const Quat q = e.rotation();
  if (jumped || glm::length(p - b.position) > kTeleportDistance) {
    w.teleport(b.object, p, q);
  } else {
    w.setPose(b.object, p, q);
  }
  b.position = p;
  b.rotation = q;
  b.stamp = stamp;
  b.parent = e.parent() ? e.parent()->id() : EntityId{};
  b.localPosition = e.localPosition();
  b.localRotation = e.localRotation();
  b.depth = depthOf(e);
}

// A body never touches its ancestors' bodies: a rider spawned inside what carries it would push it
// out while following it, and the pair would speed off together. Walked every step, so any change
// of parenting (at any depth) is seen before the next step; only changes reach the world.
void PhysicsSystem::linkRiders() {
  phys::PhysicsWorld& w = *world_;
  for (BodyRec& b : bodies_) {
    if (!b.live || !b.object) {
      continue;
    }
    ancestors_.clear();
    for (const Entity* p = b.rb->entity().parent(); p; p = p->parent()) {
      if (const BodyRec* a = bodyOf(p->get<RigidBody>()); a && a->object) {
        ancestors_.push_back(a->object);
      }
    }
    if (ancestors_ == b.apart) {
      continue;
    }
    for (phys::ObjectId old : b.apart) {
      if (std::find(ancestors_.begin(), ancestors_.end(), old) == ancestors_.end()) {
        w.setApart(b.object, old, false);
      }
    }
    for (phys::ObjectId now : ancestors_) {
      w.setApart(b.object, now, true);
    }
    b.apart = ancestors_;
  }
}

void PhysicsSystem::pushBodies() {
  phys::PhysicsWorld& w = *world_;
  for (BodyRec& b : bodies_) {
    if (!b.live || !b.object) {
      continue;
    }
    RigidBody& rb = *b.rb;
    Entity& e = rb.entity();
    const bool active = e.activeInHierarchy();
    bool jumped = false;
    if (active != b.enabled) {
      w.setEnabled(b.object, active);
      b.enabled = active;
      jumped = active;  // back where the entity is now, without a sweep from where it was
    }
    if (!active) {
      continue;
    }
    if (rb.configDirty) {
      if (rb.isKinematic() != b.kinematic) {
        b.kinematic = rb.isKinematic();
        w.setKinematic(b.object, b.kinematic);
        jumped = true;
      }
      if (rb.mass() != b.mass) {
        b.mass = rb.mass();
        w.setMass(b.object, b.mass);
      }
      if (rb.freezeRotation() != b.freeze) {
        b.freeze = rb.freezeRotation();
        w.setRotationLocked(b.object, b.freeze);
      }
      rb.configDirty = false;
    }
    // Plain fields without a setter: compared, which costs less than a missed edit.
    if (rb.friction != b.friction || rb.restitution != b.restitution) {
      b.friction = rb.friction;
      b.restitution = rb.restitution;
      w.setMaterial(b.object, b.friction, b.restitution);
    }
    const uint64_t stamp = e.worldStamp();
    if (b.kinematic) {
      follow(b, jumped);
    } else if (stamp != b.stamp || jumped) {
      rescale(b, e);
      const Vec3 p = e.position();
      const Quat q = e.rotation();
      const EntityId parent = e.parent() ? e.parent()->id() : EntityId{};
      if (jumped || parent != b.parent || e.localPosition() != b.localPosition ||
          e.localRotation() != b.localRotation) {
        // Game code wrote this entity's own transform.
        w.teleport(b.object, p, q);
        b.position = p;
        b.rotation = q;
      } else {
        // A moving parent alone changes nothing: the body keeps its simulated world pose.
        b.dragged = true;
      }
      b.stamp = stamp;
      b.parent = parent;
      b.localPosition = e.localPosition();
      b.localRotation = e.localRotation();
      b.depth = depthOf(e);
    }
    if (rb.velocityDirty) {
      rb.velocityDirty = false;
      w.setLinearVelocity(b.object, rb.velocity_);
      w.setAngularVelocity(b.object, rb.angular_);
    }
    const Vec3 f = rb.pendingForce();
    if (f != Vec3(0.0f)) {
      w.addForce(b.object, f);
    }
  }
}

void PhysicsSystem::pushColliders() {
  phys::PhysicsWorld& w = *world_;
  for (uint32_t slot = 0; slot < colliders_.size(); ++slot) {
    ColliderRec& c = colliders_[slot];
    if (!c.live || !c.homed) {
      continue;
    }
    Collider& col = *c.col;
    Entity& e = col.entity();
    const bool edited = col.configDirty || col.shape != c.shape || col.size != c.size || col.center != c.center ||
                        col.isTrigger != c.trigger;
    auto remember = [&](const phys::ColliderDesc& d) {
      c.desc = d;
      c.shape = col.shape;
      c.size = col.size;
      c.center = col.center;
      c.trigger = col.isTrigger;
      col.configDirty = false;
    };
    if (c.body >= 0) {
      BodyRec& b = bodies_[uint32_t(c.body)];
      if (!b.object) {
        continue;
      }
      Entity& be = b.rb->entity();
      const bool own = &e == &be;
      const uint64_t stamp = own ? 0 : e.worldStamp();
      if (!own && !activeUpTo(e, be)) {
        if (c.id) {
          w.removeCollider(c.id);
        }
        c.id = {};
        c.stamp = stamp;
        continue;
      }
      if (c.id && !edited && stamp == c.stamp) {
        continue;
      }
      const phys::ColliderDesc d = describe(c, &be);
      c.stamp = stamp;
      if (c.id && !edited && sameDesc(d, c.desc)) {
        continue;
      }
      if (c.id) {
        w.removeCollider(c.id);
      }
      c.object = b.object;
      c.id = w.addCollider(b.object, d);
      remember(d);
      continue;
    }
    // A static object of its own.
    const bool active = e.activeInHierarchy();
    const uint64_t stamp = e.worldStamp();
    if (!c.object) {
      const phys::ColliderDesc d = describe(c, nullptr);
      phys::ObjectDesc od;
      od.kind = phys::BodyKind::Static;
      od.position = e.position();
      od.rotation = e.rotation();
      od.scale = glm::abs(e.lossyScale());
      od.enabled = active;
      od.colliders = {&d, 1};
      c.object = w.create(od);
      const auto ids = w.colliders(c.object);
      c.id = ids.empty() ? phys::ColliderId{} : ids.front();
      c.enabled = active;
      c.scale = od.scale;
      c.stamp = stamp;
      remember(d);
      continue;
    }
    if (active != c.enabled) {
      w.setEnabled(c.object, active);
      c.enabled = active;
    }
    if (edited) {
      const phys::ColliderDesc d = describe(c, nullptr);
      if (c.id) {
        w.removeCollider(c.id);
      }
      c.id = w.addCollider(c.object, d);
      remember(d);
    }
    if (stamp != c.stamp && active) {
      const Vec3 scale = glm::abs(e.lossyScale());
      if (scale != c.scale) {
        c.scale = scale;
        w.setScale(c.object, scale);
      }
      w.setPose(c.object, e.position(), e.rotation());
      c.stamp = stamp;
    }
  }
}

void PhysicsSystem::writeBack() {
  phys::PhysicsWorld& w = *world_;
  auto write = [&](BodyRec& b) {
    RigidBody& rb = *b.rb;
    Entity& e = rb.entity();
    const phys::Pose p = w.pose(b.object);
    // Also when only an ancestor moved: the entity's world pose is the simulated one.
    if (p.position != b.position || p.rotation != b.rotation || b.dragged) {
      e.setPosition(p.position);
      e.setRotation(p.rotation);
      b.position = p.position;
      b.rotation = p.rotation;
    }
    b.dragged = false;
    rb.cacheVelocity(w.linearVelocity(b.object), w.angularVelocity(b.object));
    b.stamp = e.worldStamp();
    b.localPosition = e.localPosition();
    b.localRotation = e.localRotation();
  };
  nested_.clear();
  for (uint32_t slot = 0; slot < bodies_.size(); ++slot) {
    BodyRec& b = bodies_[slot];
    if (!b.live) {
      continue;
    }
    b.rb->clearPendingForce();
    if (!b.object || !b.enabled) {
      continue;
    }
    if (b.kinematic) {
      b.rb->cacheVelocity(w.linearVelocity(b.object), w.angularVelocity(b.object));
      continue;
    }
    if (b.depth > 0) {
      nested_.push_back(slot);
    } else {
      write(b);
    }
  }
  // Parents before children, so that a child's world pose is not moved again by its parent's.
  std::stable_sort(nested_.begin(), nested_.end(),
                   [&](uint32_t x, uint32_t y) { return bodies_[x].depth < bodies_[y].depth; });
  for (uint32_t slot : nested_) {
    write(bodies_[slot]);
  }
  for (BodyRec& b : bodies_) {
    if (b.live && b.object && b.enabled && b.kinematic) {
      follow(b, false);
    }
  }
}

void PhysicsSystem::collectEvents() {
  events_.clear();
  const phys::ContactEvents& ev = world_->events();
  auto sideOf = [&](const phys::ContactSide& s, Event::Side& out) {
    const ColliderRec* c = colliderByUser(s.colliderUser);
    if (!c) {
      return false;
    }
    out.entity = c->col->entity().id();
    out.collider = c->col->serial();
    if (c->body >= 0) {
      const RigidBody& rb = *bodies_[uint32_t(c->body)].rb;
      out.bodyEntity = rb.entity().id();
      out.body = rb.serial();
    }
    return true;
  };
  auto add = [&](Event::Kind kind, const std::vector<phys::ContactPair>& list) {
    for (const phys::ContactPair& p : list) {
      Event e;
      e.kind = kind;
      e.trigger = p.trigger;
      if (sideOf(p.a, e.a) && sideOf(p.b, e.b)) {
        events_.push_back(e);
      }
    }
  };
  add(Event::Enter, ev.begin);
  add(Event::Stay, ev.persist);
  add(Event::Exit, ev.end);
}

void PhysicsSystem::deliverEvents() {
  Scene& scene = engine_.scene();
  auto component = [&](Entity* e, uint64_t serial) { return e && serial ? e->componentBySerial(serial) : nullptr; };
  // The hooks of `self`'s entities about `other`; everything is looked up again here, since an
  // earlier hook may have destroyed or deactivated any of it.
  auto deliver = [&](const Event& ev, const Event::Side& self, const Event::Side& other) {
    for (int k = 0; k < 2; ++k) {
      const EntityId id = k == 0 ? self.entity : self.bodyEntity;
      if (!id || (k == 1 && id == self.entity)) {
        continue;
      }
      Entity* receiver = scene.get(id);
      if (!receiver) {
        continue;
      }
      if (ev.trigger) {
        Entity* o = scene.get(other.entity);
        if (!o) {
          continue;
        }
        engine_.forBehaviours(*receiver, [&](Behaviour& b) {
          switch (ev.kind) {
            case Event::Enter:
              b.onTriggerEnter(*o);
              break;
            case Event::Stay:
              b.onTriggerStay(*o);
              break;
            case Event::Exit:
              b.onTriggerExit(*o);
              break;
          }
        });
        continue;
      }
      Collision c;
      Entity* colliderEntity = scene.get(other.entity);
      Entity* bodyEntity = other.bodyEntity ? scene.get(other.bodyEntity) : nullptr;
      c.other = bodyEntity ? bodyEntity : colliderEntity;
      if (!c.other) {
        continue;
      }
      c.collider = static_cast<Collider*>(component(colliderEntity, other.collider));
      c.body = static_cast<RigidBody*>(component(bodyEntity, other.body));
      engine_.forBehaviours(*receiver, [&](Behaviour& b) {
        switch (ev.kind) {
          case Event::Enter:
            b.onCollisionEnter(c);
            break;
          case Event::Stay:
            b.onCollisionStay(c);
            break;
          case Event::Exit:
            b.onCollisionExit(c);
            break;
        }
      });
    }
  };
  // Hooks may run anything, even a fixed step of another engine; deliver from a list of our own.
  // The two buffers trade places, so neither allocates once warmed up.
  std::vector<Event> list;
  list.swap(spare_);
  list.clear();
  list.swap(events_);
  for (const Event& ev : list) {
    deliver(ev, ev.a, ev.b);
    deliver(ev, ev.b, ev.a);
  }
  list.clear();
  spare_.swap(list);
}

void PhysicsSystem::fixedStep() {
  ensureWorld();
  discover();
  rehome();
  createObjects();
  linkRiders();
  pushBodies();
  pushColliders();
  world_->setCostClock(engine_.costCounters());
  world_->step();
  writeBack();
  collectEvents();
  deliverEvents();
}

// ---------------------------------------------------------------- queries

// The collider's entity was switched off (or the component destroyed) since the last step: take it
// out of the world now, as the next step would, so that queries in between do not see it.
void PhysicsSystem::dropStale(ColliderRec& c) {
  phys::PhysicsWorld& w = *world_;
  if (c.body < 0) {
    if (c.object) {
      w.setEnabled(c.object, false);
    }
    c.enabled = false;
    return;
  }
  BodyRec& b = bodies_[uint32_t(c.body)];
  if (!b.rb->entity().activeInHierarchy()) {
    w.setEnabled(b.object, false);
    b.enabled = false;
    return;
  }
  if (c.id) {
    w.removeCollider(c.id);
  }
  c.id = {};
}

namespace {
// NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bitwise sameness is the point
bool sameBits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }
size_t hashBits(Vec3 o, Vec3 d, float length) {
  uint32_t words[7];
  std::memcpy(words, &o, 12);
  std::memcpy(words + 3, &d, 12);
  std::memcpy(words + 6, &length, 4);
  uint64_t h = 1469598103934665603ull;
  for (uint32_t w : words) {
    h = (h ^ w) * 1099511628211ull;
  }
  return size_t(h ^ (h >> 29));
}
}  // namespace

// Forgets every answer once the world or the frame has moved on.
void PhysicsSystem::syncMemo() {
  const uint64_t revision = world_ ? world_->revision() : 0, frame = engine_.time().frame;
  if (revision == rayMemoRevision_ && frame == rayMemoFrame_) {
    return;
  }
  ++rayMemoStamp_;
  rayMemoCount_ = 0;
  rayMemoRevision_ = revision;
  rayMemoFrame_ = frame;
}

// The entry of this query, or the empty one where it would go; nullptr while the table is empty.
PhysicsSystem::RayMemo* PhysicsSystem::probe(Vec3 origin, Vec3 dir, float length) {
  if (rayMemo_.empty()) {
    return nullptr;
  }
  const size_t mask = rayMemo_.size() - 1;
  for (size_t k = hashBits(origin, dir, length) & mask;; k = (k + 1) & mask) {
    RayMemo& m = rayMemo_[k];
    if (m.stamp != rayMemoStamp_) {
      return &m;
    }
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bitwise sameness is the point
    if (sameBits(m.origin, origin) && sameBits(m.dir, dir) && std::memcmp(&m.length, &length, sizeof length) == 0) {
      return &m;
    }
  }
}

void PhysicsSystem::remember(Vec3 origin, Vec3 dir, float length, bool hit, const RaycastHit& out) {
  if ((rayMemoCount_ + 1) * 2 > rayMemo_.size()) {
    std::vector<RayMemo> old(std::max<size_t>(64, rayMemo_.size() * 2));
    old.swap(rayMemo_);
    for (const RayMemo& m : old) {
      if (m.stamp == rayMemoStamp_) {
        *probe(m.origin, m.dir, m.length) = m;
      }
    }
  }
  RayMemo* m = probe(origin, dir, length);
  if (m->stamp != rayMemoStamp_) {
    ++rayMemoCount_;
  }
  *m = RayMemo{origin, dir, length, rayMemoStamp_, hit, out};
}

bool PhysicsSystem::raycast(Vec3 origin, Vec3 dir, float length, RaycastHit& out) {
  if (!world_) {
    return false;
  }
  syncMemo();
  if (const RayMemo* m = probe(origin, dir, length); m && m->stamp == rayMemoStamp_) {
    // Still the answer unless the collider hit was switched off since (the cast would drop it).
    if (!m->hit) {
      return false;
    }
    const Collider* c = m->out.collider;
    if (!c->destroyPending() && c->entity().activeInHierarchy()) {
      out = m->out;
      return true;
    }
  }
  RaycastHit found;
  const bool hit = castRay(origin, dir, length, found);
  syncMemo();  // a cast that took stale colliders out has moved the world on
  remember(origin, dir, length, hit, found);
  if (hit) {
    out = found;
  }
  return hit;
}

bool PhysicsSystem::castRay(Vec3 origin, Vec3 dir, float length, RaycastHit& out) {
  // Each stale hit leaves the world, so this ends; the bound only guards against a broken world.
  constexpr int kMaxStale = 64;
  for (int k = 0; k < kMaxStale; ++k) {
    const auto hit = world_->rayCast(origin, dir, length);
    if (!hit) {
      return false;
    }
    const uint32_t slot = uint32_t(hit->colliderUser);
    const ColliderRec* c = colliderByUser(hit->colliderUser);
    if (!c) {
      return false;
    }
    if (c->col->destroyPending() || !c->col->entity().activeInHierarchy()) {
      dropStale(colliders_[slot]);
      continue;
    }
    out.collider = c->col;
    out.entity = &c->col->entity();
    out.bodyEntity = c->body >= 0 ? &bodies_[uint32_t(c->body)].rb->entity() : out.entity;
    out.point = hit->point;
    out.normal = hit->normal;
    out.distance = hit->distance;
    return true;
  }
  return false;
}

Entity* PhysicsSystem::pick(Vec3 origin, Vec3 dir) {
  RaycastHit hit;
  if (!raycast(origin, dir, kPickLength, hit)) {
    return nullptr;
  }
  return hit.bodyEntity;
}

}  // namespace bb
