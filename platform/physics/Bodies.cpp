// Bodies: object and collider slots, their Bullet shapes and kinds, and world membership.
#include <algorithm>
#include <cassert>
#include <string>

#include "platform/physics/WorldImpl.h"

namespace bb::phys {

namespace {

// Floor for scaled half extents, radii and the scale itself, so a scale of zero still gives Bullet
// a thin solid instead of a degenerate shape.
constexpr float kMinSize = 1e-3f;
constexpr float kDefaultBoxMargin = 0.04f;

}  // namespace

// Relies on the tags rebuild sets: the user index is the object's slot, and user index 2 is 0 for
// the main Bullet object and 1 for the companion.
const std::vector<uint32_t>& PhysicsWorld::Impl::childList(const btCollisionObject* co) const {
  const Object& o = objects[static_cast<uint32_t>(co->getUserIndex())];
  return co->getUserIndex2() ? o.companionChildren : o.mainChildren;
}

// Maps a Bullet child index to a collider slot. A negative index, as for a bare shape without
// children, reads as the first entry and one past the end as the last. The list must not be empty.
uint32_t PhysicsWorld::Impl::childAt(const std::vector<uint32_t>& list, int child) {
  const size_t i = child < 0 ? 0 : std::min(static_cast<size_t>(child), list.size() - 1);
  return list[i];
}

float PhysicsWorld::Impl::positive(float v, float fallback, const char* what) {
  if (std::isfinite(v) && v > 0.0f) {
    return v;
  }
  warn(std::string(what) + " must be positive and finite; using " + std::to_string(fallback));
  return fallback;
}

// Checks only the dimensions the shape uses, on a copy of the description, so what a Collider
// stores is already usable by makeShape.
ColliderDesc PhysicsWorld::Impl::sanitize(ColliderDesc d) {
  switch (d.shape) {
    case Shape::Box:
      d.halfExtents.x = positive(d.halfExtents.x, 0.5f, "box half extent");
      d.halfExtents.y = positive(d.halfExtents.y, 0.5f, "box half extent");
      d.halfExtents.z = positive(d.halfExtents.z, 0.5f, "box half extent");
      break;
    case Shape::Sphere:
      d.radius = positive(d.radius, 0.5f, "sphere radius");
      break;
    case Shape::Capsule:
      d.radius = positive(d.radius, 0.5f, "capsule radius");
      // The height includes both caps. The fallback uses the radius repaired on the line before,
      // so a bad height with radius 0.5 becomes 1.0, which makeShape turns into a capsule with no
      // cylinder part.
      d.height = positive(d.height, 2.0f * d.radius, "capsule height");
      break;
  }
  if (!finite(d.offset)) {
    warn("collider offset is not finite; using zero");
    d.offset = glm::vec3(0.0f);
  }
  d.rotation = sanitize(d.rotation, "collider rotation");
  return d;
}

// Normalises: (2, 0, 0, 0) becomes (1, 0, 0, 0). A zero or non-finite quaternion has no direction
// to keep and becomes the identity.
glm::quat PhysicsWorld::Impl::sanitize(glm::quat q, const char* what) {
  const float len = glm::length(q);
  if (std::isfinite(len) && len > 1e-6f) {
    return q / len;
  }
  warn(std::string(what) + " is not a rotation; using identity");
  return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

glm::vec3 PhysicsWorld::Impl::sanitizeScale(glm::vec3 s) {
  if (!finite(s)) {
    warn("scale is not finite; using 1");
    return glm::vec3(1.0f);
  }
  // Mirroring is dropped and zero is raised to the floor, without a warning: (-2, 0, 1) becomes
  // (2, 0.001, 1).
  return glm::max(glm::abs(s), glm::vec3(kMinSize));
}

// A bad position rejects the pose as a whole, while a bad rotation is only replaced by the
// identity and the pose still counts as usable.
bool PhysicsWorld::Impl::sanitizePose(glm::vec3& p, glm::quat& q) {
  if (!finite(p)) {
    warn("position is not finite; ignoring the pose");
    return false;
  }
  q = sanitize(q, "rotation");
  return true;
}

// Fills a collider slot and its entry in hot, which is indexed by the same slot. The object's
// kind, user, generation and epoch are copied here, so they must be set beforehand. The caller
// still has to list the id in the object's colliders and rebuild its shapes.
uint32_t PhysicsWorld::Impl::allocCollider(uint32_t object, const ColliderDesc& desc) {
  const uint32_t slot = colliders.acquire();
  Collider& c = colliders[slot];
  c.object = object;
  c.desc = sanitize(desc);
  if (hot.size() < colliders.size()) {
    hot.resize(colliders.size());
  }
  const Object& o = objects[object];
  hot[slot] = {keyOf(colliderIdOf(slot)), c.desc.user, o.user, object, o.generation, o.epoch, o.kind};
  return slot;
}

void PhysicsWorld::Impl::freeCollider(uint32_t slot) {
  colliders.release(slot);
  // Written after the release, so the entry takes the key the slot has once it is free.
  hot[slot].key = keyOf(colliderIdOf(slot));
}

// Bakes the object's scale into the shape, since the Bullet objects get no scale of their own. It
// also stores the collider's transform within the object, where the offset scales but the rotation
// does not; box extents scale along the box's own axes.
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::makeShape(Collider& c, glm::vec3 s) {
  const ColliderDesc& d = c.desc;
  c.local = btTransform(toBt(d.rotation), toBt(d.offset * s));
  switch (d.shape) {
    case Shape::Box: {
      const glm::vec3 half = glm::max(d.halfExtents * s, glm::vec3(kMinSize));
      auto box = std::make_unique<btBoxShape>(toBt(half));
      // Bullet keeps the margin inside the extents; it must not exceed them.
      const float smallest = std::min({half.x, half.y, half.z});
      // A smallest half extent of 0.5 keeps the margin of 0.04; one of 0.02 gets min(0.04, 0.01) =
      // 0.01.
      box->setMargin(std::min(kDefaultBoxMargin, 0.5f * smallest));
      return box;
    }
    case Shape::Sphere:
      // A sphere cannot be stretched, so the largest axis wins: radius 0.5 at scale (1, 2, 1)
      // becomes 1.0.
      return std::make_unique<btSphereShape>(std::max(d.radius * std::max({s.x, s.y, s.z}), kMinSize));
    case Shape::Capsule: {
      const float radius = std::max(d.radius * std::max(s.x, s.z), kMinSize);
      // Bullet wants the length between the cap centres. Height 2 and radius 0.5 give 2 - 1 = 1.
      // At scale (3, 1, 1) the radius is 1.5 and 2 - 3 is negative, so the cylinder is clamped to
      // 0 and the shape ends up 3 high.
      const float cylinder = std::max(0.0f, d.height * s.y - 2.0f * radius);
      return std::make_unique<btCapsuleShape>(radius, cylinder);
    }
  }
  return nullptr;
}

// One Bullet shape for a list of colliders: the bare shape when there is one without an offset,
// otherwise a compound whose child i is list[i].
btCollisionShape* PhysicsWorld::Impl::buildGroup(Object& o, const std::vector<uint32_t>& list) {
  if (list.empty()) {
    return nullptr;
  }
  std::vector<btCollisionShape*> children;
  children.reserve(list.size());
  for (uint32_t slot : list) {
    Collider& c = colliders[slot];
    o.shapes.push_back(makeShape(c, o.scale));
    // The raw pointer stays good while o.shapes grows, because only the owning pointers move, not
    // the shapes.
    children.push_back(o.shapes.back().get());
  }
  const Collider& first = colliders[list.front()];
  // A bare shape sits at the object's origin with no rotation, so an offset or rotation needs a
  // compound even for a single collider.
  const bool plain = list.size() == 1 && first.desc.offset == glm::vec3(0.0f) &&
                     first.desc.rotation == glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  if (plain) {
    return children.front();
  }
  // The child AABB tree only pays off for many children.
  auto compound = std::make_unique<btCompoundShape>(list.size() > 8, static_cast<int>(list.size()));
  // Adding in list order is what lets childAt turn a Bullet child index back into a collider slot.
  for (size_t i = 0; i < list.size(); ++i) {
    compound->addChildShape(colliders[list[i]].local, children[i]);
  }
  o.shapes.push_back(std::move(compound));
  return o.shapes.back().get();
}

// Makes the Bullet objects match the collider list. Solids go to the main object and triggers to a
// companion at the same pose; when there are only triggers, they take the main object and no
// companion is needed. Two solids and one trigger give a main compound of two and a companion with
// one. The caller attaches the object again afterwards.
void PhysicsWorld::Impl::rebuild(uint32_t slot) {
  ++revision;
  Object& o = objects[slot];
  assert(!o.inWorld && "rebuild needs the object out of the world: detach first");
  std::vector<std::unique_ptr<btCollisionShape>> old = std::move(o.shapes);
  o.shapes.clear();

  std::vector<uint32_t> solids, triggers;
  for (ColliderId id : o.colliders) {
    (colliders[id.index].desc.trigger ? triggers : solids).push_back(id.index);
  }
  const bool triggerOnly = solids.empty() && !triggers.empty();
  o.mainChildren = triggerOnly ? triggers : solids;
  o.companionChildren = triggerOnly ? std::vector<uint32_t>{} : triggers;

  btCollisionShape* mainShape = buildGroup(o, o.mainChildren);
  if (!mainShape) {
    // A Bullet object needs a shape, so one without solids or triggers gets an empty shape and can
    // still carry a pose.
    o.shapes.push_back(std::make_unique<btEmptyShape>());
    mainShape = o.shapes.back().get();
  }
  btCollisionShape* companionShape = buildGroup(o, o.companionChildren);

  btTransform pose = btTransform::getIdentity();
  // On the first build there is no main object yet and the pose is the identity; create sets the
  // real one later.
  if (o.main) {
    pose = o.main->getWorldTransform();
  }

  if (!o.main) {
    // The Bullet type is chosen once, on the first build. A static object has no rigid body, which
    // is why setKinematic cannot convert it.
    if (o.kind == BodyKind::Static) {
      o.main = std::make_unique<btCollisionObject>();
    } else {
      // The zero mass is a placeholder: applyKind below sets the mass and inertia for the kind.
      btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, mainShape);
      o.main = std::make_unique<btRigidBody>(info);
    }
    o.main->setUserIndex(static_cast<int>(slot));
    o.main->setUserIndex2(0);
  }
  o.main->setCollisionShape(mainShape);
  // Must come before applyKind, which carries this flag over when it rewrites the others.
  setTriggerFlag(*o.main, triggerOnly);

  if (companionShape) {
    if (!o.companion) {
      o.companion = std::make_unique<btCollisionObject>();
      o.companion->setUserIndex(static_cast<int>(slot));
      o.companion->setUserIndex2(1);
    }
    o.companion->setCollisionShape(companionShape);
    o.companion->setWorldTransform(pose);
    o.companion->setInterpolationWorldTransform(pose);
  } else {
    o.companion.reset();
  }
  // userIndex3: the collider slot when the Bullet object holds one bare shape (the common case),
  // so the contact pass needs no child lookup.
  auto single = [&](const btCollisionShape* shape, const std::vector<uint32_t>& list) {
    return list.size() == 1 && shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE ? static_cast<int>(list[0]) : -1;
  };
  o.main->setUserIndex3(single(mainShape, o.mainChildren));
  // The threshold depends on the shape, so it is refreshed with each rebuild.
  o.breaking[0] = mainShape->getContactBreakingThreshold(gContactBreakingThreshold);
  if (o.companion) {
    o.companion->setUserIndex3(single(companionShape, o.companionChildren));
    o.breaking[1] = companionShape->getContactBreakingThreshold(gContactBreakingThreshold);
  }
  applyKind(o);
  // The old shapes go only now: nothing references them any more.
  old.clear();
}

void PhysicsWorld::Impl::setTriggerFlag(btCollisionObject& co, bool trigger) {
  const int f = co.getCollisionFlags();
  co.setCollisionFlags(trigger ? (f | btCollisionObject::CF_NO_CONTACT_RESPONSE)
                               : (f & ~btCollisionObject::CF_NO_CONTACT_RESPONSE));
}

// Flags, mass properties and angular factor for the object's current kind. Must run detached.
void PhysicsWorld::Impl::applyKind(Object& o) {
  // setCollisionFlags replaces the whole set, so the trigger bit is saved here and merged back in
  // below.
  const int response = o.main->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (btRigidBody* rb = o.body()) {
    if (o.kind == BodyKind::Kinematic) {
      rb->setMassProps(0.0f, btVector3(0, 0, 0));
      // The static flag on a kinematic body is also what detach tests to choose how to remove it.
      rb->setCollisionFlags(response | btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
      btVector3 inertia(0, 0, 0);
      // Bullet cannot compute inertia for an empty shape. It stays zero then, which Bullet reads
      // as a body that torque does not turn.
      if (rb->getCollisionShape()->getShapeType() != EMPTY_SHAPE_PROXYTYPE) {
        rb->getCollisionShape()->calculateLocalInertia(o.mass, inertia);
      }
      rb->setCollisionFlags(response);
      rb->setMassProps(o.mass, inertia);
      // Must follow setMassProps, because Bullet stores gravity as a force worked out from the
      // current mass.
      rb->setGravity(toBt(kGravity));
    }
    rb->setDamping(0.0f, 0.0f);
    rb->setAngularFactor(o.lockRotation ? 0.0f : 1.0f);
    rb->updateInertiaTensor();
  } else {
    o.main->setCollisionFlags(response | btCollisionObject::CF_STATIC_OBJECT);
  }
  if (o.companion) {
    // The companion is moved by us, like a kinematic object, and never takes part in solving.
    o.companion->setCollisionFlags(
        btCollisionObject::CF_NO_CONTACT_RESPONSE |
        (o.kind == BodyKind::Static ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT));
  }
}

void PhysicsWorld::Impl::attach(Object& o) {
  // A disabled object stays out, so callers may attach without checking; setEnabled has to set the
  // flag first.
  if (o.inWorld || !o.enabled) {
    return;
  }
  ++revision;
  const int group = groupOf(o.kind), mask = maskOf(o.kind);
  if (btRigidBody* rb = o.body()) {
    // Set before adding: Bullet sends mass-0 bodies to sleep on the way in.
    if (o.kind == BodyKind::Kinematic) {
      rb->forceActivationState(DISABLE_DEACTIVATION);
    } else {
      rb->forceActivationState(ACTIVE_TAG);
      rb->setDeactivationTime(0.0f);
    }
    world.addRigidBody(rb, group, mask);
  } else {
    world.addCollisionObject(o.main.get(), group, mask);
    o.main->forceActivationState(ISLAND_SLEEPING);
  }
  if (o.companion) {
    world.addCollisionObject(o.companion.get(), group | kGroupCompanion, mask);
    // Bullet skips a pair when neither side is active. The companion of a moving body therefore
    // stays awake, so that its triggers are still tested against sleeping bodies.
    o.companion->forceActivationState(o.kind == BodyKind::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
  }
  o.inWorld = true;
}

void PhysicsWorld::Impl::detach(Object& o) {
  if (!o.inWorld) {
    return;
  }
  ++revision;
  if (o.companion) {
    world.removeCollisionObject(o.companion.get());
  }
  // The branch reads the flags the body was added with, so detach must run before applyKind
  // changes them. A dynamic body already flagged static would take the other path and stay in
  // Bullet's list of moving bodies.
  if (btRigidBody* rb = o.body(); rb && !rb->isStaticObject()) {
    world.removeRigidBody(rb);
  } else {
    // Bullet never lists a kinematic body (flagged static) among its moving bodies, and its
    // removeRigidBody would search that whole list for it: a landing crowd switches hundreds.
    world.btCollisionWorld::removeCollisionObject(o.main.get());
  }
  o.inWorld = false;
}

// The order matters: the fields come before the colliders, which copy some of them; rebuild
// creates the Bullet objects; material and pose need those; attaching comes last, so the object
// enters the world at its final pose.
ObjectId PhysicsWorld::create(const ObjectDesc& desc) {
  Impl& w = *impl_;
  const uint32_t slot = w.objects.acquire();
  Impl::Object& o = w.objects[slot];
  o.kind = desc.kind;
  o.mass = desc.kind == BodyKind::Static ? 0.0f : w.positive(desc.mass, 1.0f, "mass");
  o.lockRotation = desc.lockRotation;
  o.enabled = desc.enabled;
  o.user = desc.user;
  o.scale = w.sanitizeScale(desc.scale);
  o.colliders.clear();
  for (const ColliderDesc& c : desc.colliders) {
    const uint32_t cs = w.allocCollider(slot, c);
    o.colliders.push_back(w.colliderIdOf(cs));
  }
  w.rebuild(slot);
  // Defaults first: setMaterial keeps the old values when the description's are bad, and these are
  // then the old ones.
  o.main->setFriction(0.5f);
  o.main->setRestitution(0.0f);
  setMaterial(w.idOf(slot), desc.friction, desc.restitution);
  glm::vec3 p = desc.position;
  glm::quat q = desc.rotation;
  if (!w.sanitizePose(p, q)) {
    p = glm::vec3(0.0f);
  }
  const btTransform t(toBt(q), toBt(p));
  o.main->setWorldTransform(t);
  o.main->setInterpolationWorldTransform(t);
  if (btRigidBody* rb = o.body()) {
    // Besides the pose this refreshes the world-space inertia tensor for the new rotation.
    rb->setCenterOfMassTransform(t);
  }
  w.syncCompanion(o);
  w.attach(o);
  return w.idOf(slot);
}

void PhysicsWorld::remove(ObjectId id) {
  Impl& w = *impl_;
  Impl::Object* o = w.get(id);
  if (!o) {
    return;
  }
  // Runs while the object is still in the world, before detach takes it out.
  w.wakeAround(*o);
  w.detach(*o);
  // Each pair set apart is listed on both objects but counted once in apartPairs, so with three
  // partners three lists are edited and the count drops by three.
  for (uint32_t other : o->apart) {
    std::erase(w.objects[other].apart, id.index);
  }
  w.apartPairs -= static_cast<uint32_t>(o->apart.size());
  o->apart.clear();
  for (ColliderId c : o->colliders) {
    w.freeCollider(c.index);
  }
  o->colliders.clear();
  o->mainChildren.clear();
  o->companionChildren.clear();
  // The Bullet objects point at the shapes without owning them, so they go before the shapes do.
  o->companion.reset();
  o->main.reset();
  o->shapes.clear();
  w.objects.release(id.index);
}

bool PhysicsWorld::valid(ObjectId id) const { return impl_->get(id) != nullptr; }
bool PhysicsWorld::valid(ColliderId id) const { return impl_->get(id) != nullptr; }

ColliderId PhysicsWorld::addCollider(ObjectId id, const ColliderDesc& desc) {
  Impl& w = *impl_;
  if (!w.get(id)) {
    return {};
  }
  // Assigned inside the edit, where the slot is allocated; a dead object id returns an empty
  // collider id and allocates nothing.
  ColliderId added;
  w.reshape(id.index, [&](Impl::Object& o) {
    added = w.colliderIdOf(w.allocCollider(id.index, desc));
    o.colliders.push_back(added);
  });
  return added;
}

void PhysicsWorld::removeCollider(ColliderId id) {
  Impl& w = *impl_;
  const Impl::Collider* c = w.get(id);
  if (!c) {
    return;
  }
  w.reshape(c->object, [&](Impl::Object& o) {
    // The find must succeed, as erasing the end iterator is undefined. It does because create and
    // addCollider list each collider they allocate, and freeing one goes with taking it off the
    // list.
    o.colliders.erase(std::find(o.colliders.begin(), o.colliders.end(), id));
    w.freeCollider(id.index);
  });
}

// The span views the object's own list, so adding or removing colliders, or removing the object,
// invalidates it.
std::span<const ColliderId> PhysicsWorld::colliders(ObjectId id) const {
  const Impl::Object* o = impl_->get(id);
  return o ? std::span<const ColliderId>(o->colliders) : std::span<const ColliderId>();
}

ObjectId PhysicsWorld::objectOf(ColliderId id) const {
  const Impl::Collider* c = impl_->get(id);
  return c ? impl_->idOf(c->object) : ObjectId{};
}

uint64_t PhysicsWorld::user(ObjectId id) const {
  const Impl::Object* o = impl_->get(id);
  return o ? o->user : 0;
}

uint64_t PhysicsWorld::user(ColliderId id) const {
  const Impl::Collider* c = impl_->get(id);
  return c ? c->desc.user : 0;
}

// A dead id also reads as Static; use valid() to tell the two apart.
BodyKind PhysicsWorld::kind(ObjectId id) const {
  const Impl::Object* o = impl_->get(id);
  return o ? o->kind : BodyKind::Static;
}

void PhysicsWorld::setKinematic(ObjectId id, bool kinematic) {
  Impl& w = *impl_;
  Impl::Object* o = w.get(id);
  if (!o) {
    return;
  }
  assert(o->kind != BodyKind::Static &&
         "setKinematic on a static object: create it as BodyKind::Dynamic or BodyKind::Kinematic");
  // Keeps release builds, where the assert is gone, from reaching the rigid body calls below with
  // no rigid body.
  if (o->kind == BodyKind::Static) {
    return;
  }
  const BodyKind next = kinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
  if (o->kind == next) {
    return;
  }
  const bool was = o->inWorld;
  // The collision group, mask and removal path depend on the kind, so the body leaves the world
  // under the old kind and returns under the new one.
  w.detach(*o);
  o->kind = next;
  w.refreshHot(*o);
  btRigidBody* rb = o->body();
  rb->clearForces();
  // The body starts its new kind at rest. The interpolated state is reset as well, so no motion
  // from the old kind is left there.
  rb->setLinearVelocity(btVector3(0, 0, 0));
  rb->setAngularVelocity(btVector3(0, 0, 0));
  rb->setInterpolationWorldTransform(rb->getWorldTransform());
  rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
  rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
  w.applyKind(*o);
  if (was) {
    w.attach(*o);
  }
}

float PhysicsWorld::mass(ObjectId id) const {
  const Impl::Object* o = impl_->get(id);
  // A kinematic object reports the mass it will have once dynamic, not the zero Bullet holds for
  // it meanwhile.
  return o && o->kind != BodyKind::Static ? o->mass : 0.0f;
}

void PhysicsWorld::setMass(ObjectId id, float mass) {
  Impl& w = *impl_;
  Impl::Object* o = w.get(id);
  if (!o || o->kind == BodyKind::Static) {
    return;
  }
  // A bad value keeps the current mass. On a kinematic object the new mass is only stored, and
  // applyKind uses it when the object turns dynamic.
  o->mass = w.positive(mass, o->mass, "mass");
  if (o->kind == BodyKind::Dynamic) {
    // Mass properties are safe to change in place; gravity's force follows the mass.
    w.applyKind(*o);
    o->body()->activate();
  }
}

void PhysicsWorld::setRotationLocked(ObjectId id, bool locked) {
  Impl::Object* o = impl_->get(id);
  if (!o || o->kind == BodyKind::Static) {
    return;
  }
  o->lockRotation = locked;
  btRigidBody* rb = o->body();
  rb->setAngularFactor(locked ? 0.0f : 1.0f);
  if (locked) {
    // The zero factor blocks new spin but does not stop the spin the body already has.
    rb->setAngularVelocity(btVector3(0, 0, 0));
  }
  rb->activate();
}

void PhysicsWorld::setMaterial(ObjectId id, float friction, float restitution) {
  Impl::Object* o = impl_->get(id);
  if (!o) {
    return;
  }
  // The two are accepted or refused together: a bad restitution also keeps the old friction.
  if (!std::isfinite(friction) || friction < 0.0f || !std::isfinite(restitution) || restitution < 0.0f) {
    impl_->warn("friction and restitution must be finite and not negative; keeping the old ones");
    return;
  }
  o->main->setFriction(friction);
  o->main->setRestitution(restitution);
  if (btRigidBody* rb = o->body()) {
    rb->activate();
  }
}

void PhysicsWorld::setEnabled(ObjectId id, bool enabled) {
  Impl& w = *impl_;
  Impl::Object* o = w.get(id);
  if (!o || o->enabled == enabled) {
    return;
  }
  if (!enabled) {
    // Neighbours are woken while the object is in the world: before the detach here, and after the
    // attach when enabling.
    w.wakeAround(*o);
    w.detach(*o);
    if (btRigidBody* rb = o->body()) {
      rb->clearForces();
    }
    o->enabled = false;
    ++o->epoch;  // its open pairs are dropped, not ended
    // Must follow the changes above, as hot holds a copy of the epoch.
    w.refreshHot(*o);
  } else {
    o->enabled = true;
    w.attach(*o);
    w.wakeAround(*o);
  }
}

bool PhysicsWorld::enabled(ObjectId id) const {
  const Impl::Object* o = impl_->get(id);
  return o && o->enabled;
}

void PhysicsWorld::setScale(ObjectId id, glm::vec3 scale) {
  Impl& w = *impl_;
  Impl::Object* o = w.get(id);
  if (!o) {
    return;
  }
  const glm::vec3 s = w.sanitizeScale(scale);
  // Compared after sanitizing, so (-1, 1, 1) on an object at scale 1 changes nothing and skips the
  // rebuild.
  if (s == o->scale) {
    return;
  }
  w.reshape(id.index, [&](Impl::Object& obj) { obj.scale = s; });
}

glm::vec3 PhysicsWorld::scale(ObjectId id) const {
  const Impl::Object* o = impl_->get(id);
  // Zero marks a dead id: sanitizeScale does not let a component fall below 0.001.
  return o ? o->scale : glm::vec3(0.0f);
}

}  // namespace bb::phys
