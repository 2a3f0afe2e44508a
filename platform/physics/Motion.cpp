// Motion: poses, velocities and forces, and the waking and AABB upkeep that moves need.
#include "platform/physics/WorldImpl.h"

namespace bb::phys {

namespace {

// Wakes every dynamic body whose AABB touches the given box.
struct Waker final : btBroadphaseAabbCallback {
  bool process(const btBroadphaseProxy* proxy) override {
    auto* rb = btRigidBody::upcast(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (rb && !rb->isStaticOrKinematicObject()) {
      rb->activate();
    }
    return true;
  }
};

}  // namespace

void PhysicsWorld::Impl::wakeAround(const Object& o) {
  if (!o.inWorld) {
    return;
  }
  Waker waker;
  for (const btCollisionObject* co : {o.main.get(), o.companion.get()}) {
    if (!co || !co->getBroadphaseHandle()) {
      continue;
    }
    const btBroadphaseProxy* p = co->getBroadphaseHandle();
    broadphase.aabbTest(p->m_aabbMin, p->m_aabbMax, waker);
  }
}

void PhysicsWorld::Impl::refreshAabbs(Object& o) {
  if (!o.inWorld) {
    return;
  }
  for (btCollisionObject* co : {o.main.get(), o.companion.get()}) {
    if (!co) {
      continue;
    }
    if (co->isActive()) {
      aabbsStale = true;
    } else {
      world.updateSingleAabb(co);
    }
  }
}

void PhysicsWorld::Impl::refreshActiveAabbs() {
  // What btCollisionWorld::updateAabbs does, object by object in the same order, computing the
  // same box. Its setAabb changes the broadphase only for a box that left its leaf's fattened
  // volume or a proxy in the sleeping set: those go through Bullet as before (their leaves and
  // pairs shape every later step). For the rest it would only relink the proxy in a list that
  // the next step relinks anyway, so the box is just stored, as Bullet would store it.
  const btCollisionObjectArray& all = world.getCollisionObjectArray();
  const bool continuous = world.getDispatchInfo().m_useContinuous;
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  for (int i = 0; i < all.size(); ++i) {
    btCollisionObject* co = all[i];
    if (!co->isActive()) {
      continue;
    }
    btVector3 lo, hi;
    co->getCollisionShape()->getAabb(co->getWorldTransform(), lo, hi);
    lo -= threshold;
    hi += threshold;
    if (continuous && co->getInternalType() == btCollisionObject::CO_RIGID_BODY && !co->isStaticOrKinematicObject()) {
      btVector3 lo2, hi2;
      co->getCollisionShape()->getAabb(co->getInterpolationWorldTransform(), lo2, hi2);
      lo2 -= threshold;
      hi2 += threshold;
      lo.setMin(lo2);
      hi.setMax(hi2);
    }
    auto* proxy = static_cast<btDbvtProxy*>(co->getBroadphaseHandle());
    const bool sane =
        finite(toGlm(lo)) && finite(toGlm(hi)) && (co->isStaticObject() || (hi - lo).length2() < btScalar(1e12));
    if (!sane) {
      world.updateSingleAabb(co);  // Bullet's own handling of a runaway box
    } else if (proxy->stage != btDbvtBroadphase::STAGECOUNT &&
               proxy->leaf->volume.Contain(btDbvtVolume::FromMM(lo, hi))) {
      proxy->m_aabbMin = lo;
      proxy->m_aabbMax = hi;
    } else {
      broadphase.setAabb(proxy, lo, hi, &dispatcher);
    }
  }
}

void PhysicsWorld::Impl::syncCompanion(Object& o) {
  if (!o.companion) {
    return;
  }
  const btTransform& t = o.main->getWorldTransform();
  o.companion->setWorldTransform(t);
  o.companion->setInterpolationWorldTransform(t);
}

void PhysicsWorld::Impl::place(Object& o, glm::vec3 position, glm::quat rotation, Move move) {
  if (!sanitizePose(position, rotation)) {
    return;
  }
  ++revision;
  const btTransform t(toBt(rotation), toBt(position));
  // Whatever rested on it at the old pose. An awake dynamic body needs no search: a body resting
  // on it shares its island and is awake too (a fighter turned every frame would pay one).
  if (o.kind == BodyKind::Static || (o.kind == BodyKind::Dynamic && !o.body()->isActive())) {
    wakeAround(o);
  }
  switch (o.kind) {
    case BodyKind::Static:
      o.main->setWorldTransform(t);
      o.main->setInterpolationWorldTransform(t);
      break;
    case BodyKind::Kinematic:
      // Bullet derives the step's velocity from the interpolation pose to the world pose.
      o.main->setWorldTransform(t);
      if (move == Move::Jump) {
        o.main->setInterpolationWorldTransform(t);
      }
      break;
    case BodyKind::Dynamic:
      o.body()->setCenterOfMassTransform(t);
      o.body()->activate();
      break;
  }
  syncCompanion(o);
  refreshAabbs(o);
  if (o.kind == BodyKind::Static) {
    wakeAround(o);
  }
}

void PhysicsWorld::setPose(ObjectId id, glm::vec3 position, glm::quat rotation) {
  if (Impl::Object* o = impl_->get(id)) {
    impl_->place(*o, position, rotation, Impl::Move::Derive);
  }
}

void PhysicsWorld::teleport(ObjectId id, glm::vec3 position, glm::quat rotation) {
  if (Impl::Object* o = impl_->get(id)) {
    impl_->place(*o, position, rotation, Impl::Move::Jump);
  }
}

Pose PhysicsWorld::pose(ObjectId id) const {
  const Impl::Object* o = impl_->get(id);
  if (!o) {
    return {};
  }
  const btTransform& t = o->main->getWorldTransform();
  return {toGlm(t.getOrigin()), toGlm(t.getRotation())};
}

void PhysicsWorld::setLinearVelocity(ObjectId id, glm::vec3 v) {
  Impl::Object* o = impl_->get(id);
  if (!o || o->kind != BodyKind::Dynamic) {
    return;
  }
  if (!finite(v)) {
    impl_->warn("linear velocity is not finite; ignoring it");
    return;
  }
  o->body()->setLinearVelocity(toBt(v));
  o->body()->activate();
}

glm::vec3 PhysicsWorld::linearVelocity(ObjectId id) const {
  const Impl::Object* o = impl_->get(id);
  return o && o->body() ? toGlm(o->body()->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::setAngularVelocity(ObjectId id, glm::vec3 w) {
  Impl::Object* o = impl_->get(id);
  if (!o || o->kind != BodyKind::Dynamic) {
    return;
  }
  if (!finite(w)) {
    impl_->warn("angular velocity is not finite; ignoring it");
    return;
  }
  o->body()->setAngularVelocity(toBt(w) * o->body()->getAngularFactor());
  o->body()->activate();
}

glm::vec3 PhysicsWorld::angularVelocity(ObjectId id) const {
  const Impl::Object* o = impl_->get(id);
  return o && o->body() ? toGlm(o->body()->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::addForce(ObjectId id, glm::vec3 force) {
  Impl::Object* o = impl_->get(id);
  if (!o || o->kind != BodyKind::Dynamic || !o->inWorld) {
    return;
  }
  if (!finite(force)) {
    impl_->warn("force is not finite; ignoring it");
    return;
  }
  o->body()->applyCentralForce(toBt(force));
  o->body()->activate();
}

}  // namespace bb::phys
