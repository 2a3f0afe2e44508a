// Bullet-backed physics world; see PhysicsWorld.h for the model.
//
// Bookkeeping that the header does not show:
// - Every Bullet collision object stores its owner's slot in userIndex and 0 (main) or 1 (trigger
//   companion) in userIndex2, so a manifold or ray hit maps back to a collider through the owner's
//   child list (compound child index -> collider slot).
// - Changing an object's shape set (scale, added or removed collider) or its kind takes it out of
//   the world, rebuilds, and puts it back. The broadphase finds its pairs again when it is
//   re-added and the next step's narrowphase refills their manifolds, so contacts carry on.
// - Trigger manifolds are cleared after they are read whenever the next step will recompute them:
//   Bullet keeps old points while a shape sinks straight through another, which would hold a
//   trigger pair open after the overlap ended. Solid manifolds stay untouched (the solver warm
//   starts from them).
// - Each object has an epoch, bumped when it is disabled. A pair remembers the epochs it was seen
//   with; a previous pair whose collider is gone or whose epoch moved on is dropped without an end.
// - Static objects and static trigger volumes sleep (Bullet skips sleeping-sleeping pairs and
//   their AABB refresh); moving or removing something wakes the bodies around it.
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/SlotPool.h"

namespace bb::phys {

namespace {

double threadSeconds() {
#ifdef CLOCK_THREAD_CPUTIME_ID
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0) {
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
  }
#endif
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

btVector3 toBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::quat toGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Broadphase groups: dynamic bodies pair with everything, kinematic and static objects only with
// dynamic bodies.
constexpr int kGroupDynamic = 1;
constexpr int kGroupKinematic = 2;
constexpr int kGroupStatic = 4;
// Set in a trigger companion's group (never in a mask): only such pairs need the owner test.
constexpr int kGroupCompanion = 8;

int groupOf(BodyKind k) {
  switch (k) {
    case BodyKind::Dynamic:
      return kGroupDynamic;
    case BodyKind::Kinematic:
      return kGroupKinematic;
    case BodyKind::Static:
      return kGroupStatic;
  }
  return kGroupStatic;
}
int maskOf(BodyKind k) {
  return k == BodyKind::Dynamic ? (kGroupDynamic | kGroupKinematic | kGroupStatic) : kGroupDynamic;
}

constexpr float kMinSize = 1e-3f;
constexpr float kDefaultBoxMargin = 0.04f;

// Group and mask test plus "never with yourself": a body and its own trigger companion share
// the owner slot in userIndex.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
        (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) {
      return false;
    }
    if (((p0->m_collisionFilterGroup | p1->m_collisionFilterGroup) & kGroupCompanion) == 0) {
      return true;
    }
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return a->getUserIndex() != b->getUserIndex();
  }
};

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

struct PhysicsWorld::Impl {
  struct Collider {
    uint32_t generation = 1;
    bool live = false;
    uint32_t object = 0;
    ColliderDesc desc;
    btTransform local = btTransform::getIdentity();  // place in the object, scaled; set by rebuild
  };

  struct Object {
    uint32_t generation = 1;
    bool live = false;
    BodyKind kind = BodyKind::Static;
    float mass = 1.0f;
    bool lockRotation = false;
    bool enabled = true;
    bool inWorld = false;
    uint32_t epoch = 0;
    uint64_t user = 0;
    glm::vec3 scale{1.0f};
    std::unique_ptr<btCollisionObject> main;       // btRigidBody unless static
    std::unique_ptr<btCollisionObject> companion;  // trigger colliders beside solid ones
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<ColliderId> colliders;   // creation order
    std::vector<uint32_t> mainChildren;  // collider slots by compound child index
    std::vector<uint32_t> companionChildren;
    std::vector<uint32_t> apart;  // object slots it never touches; kept mutual, cleared on remove

    btRigidBody* body() const { return kind == BodyKind::Static ? nullptr : static_cast<btRigidBody*>(main.get()); }
  };

  // What the per-step contact pass reads about a collider, packed apart from the cold data so the
  // pass over thousands of pairs stays in cache. Kept in step with Collider and Object.
  struct Hot {
    uint64_t key = 0;  // (slot << 32) | generation; a freed slot's key matches no old pair
    uint64_t user = 0;
    uint64_t objectUser = 0;
    uint32_t object = 0;
    uint32_t objectGeneration = 0;
    uint32_t epoch = 0;
    BodyKind kind = BodyKind::Static;
  };

  // A touching pair as remembered between steps; keys are (collider index << 32 | generation).
  struct Pair {
    uint64_t a = 0, b = 0;
    uint32_t epochA = 0, epochB = 0;
    bool trigger = false;
    bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool sameKey(const Pair& o) const { return a == o.a && b == o.b; }
  };

  // Bullet asks this for every overlapping pair on every step, so a pair set apart after it met
  // stops at once and one let back meets again without re-entering the broadphase.
  struct Dispatcher final : btCollisionDispatcher {
    const Impl& impl;
    Dispatcher(btCollisionConfiguration* c, const Impl& i) : btCollisionDispatcher(c), impl(i) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
      return btCollisionDispatcher::needsCollision(a, b) && (impl.apartPairs == 0 || !impl.apart(a, b));
    }
  };

  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config, *this};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;

  SlotPool<Object> objects;
  SlotPool<Collider> colliders;
  std::vector<Hot> hot;     // by collider slot
  uint32_t apartPairs = 0;  // none in a fight: the dispatcher then skips the look-up

  std::vector<Pair> previous, current;
  ContactEvents events;
  uint64_t steps = 0;
  uint64_t revision = 1;  // rises with every change of what a ray could see
  double bulletSeconds = 0.0;
  bool aabbsStale = false;  // active objects moved since Bullet last refreshed their AABBs

  WarningSink warn = [](std::string_view msg) {
    std::fprintf(stderr, "physics: %.*s\n", static_cast<int>(msg.size()), msg.data());
  };

  Impl() {
    world.setGravity(toBt(kGravity));
    // Sleeping and static objects keep their AABBs until something moves them explicitly.
    world.setForceUpdateAllAabbs(false);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  }

  ~Impl() {
    for (auto& o : objects) {
      if (o.live) {
        detach(o);
      }
    }
  }

  // --- lookup ---------------------------------------------------------------------------------

  Object* get(ObjectId id) { return objects.get(id); }
  const Object* get(ObjectId id) const { return objects.get(id); }
  Collider* get(ColliderId id) { return colliders.get(id); }
  const Collider* get(ColliderId id) const { return colliders.get(id); }

  ObjectId idOf(uint32_t slot) const { return objects.idOf<ObjectTag>(slot); }
  ColliderId colliderIdOf(uint32_t slot) const { return colliders.idOf<ColliderTag>(slot); }
  static uint64_t keyOf(ColliderId id) { return (uint64_t{id.index} << 32) | id.generation; }

  bool apart(const btCollisionObject* a, const btCollisionObject* b) const {
    const auto& list = objects[static_cast<uint32_t>(a->getUserIndex())].apart;
    return !list.empty() && std::find(list.begin(), list.end(), static_cast<uint32_t>(b->getUserIndex())) != list.end();
  }

  // Drops the contact algorithms (and their manifolds) Bullet holds between two objects, so no old
  // point keeps pushing or reporting once they are set apart.
  void forgetPairs(Object& x, Object& y) {
    if (!x.inWorld || !y.inWorld) {
      return;
    }
    btOverlappingPairCache* cache = broadphase.getOverlappingPairCache();
    for (btCollisionObject* a : {x.main.get(), x.companion.get()}) {
      for (btCollisionObject* b : {y.main.get(), y.companion.get()}) {
        if (!a || !b || !a->getBroadphaseHandle() || !b->getBroadphaseHandle()) {
          continue;
        }
        if (btBroadphasePair* pair = cache->findPair(a->getBroadphaseHandle(), b->getBroadphaseHandle())) {
          cache->cleanOverlappingPair(*pair, &dispatcher);
        }
      }
    }
  }

  // Collider slot of a shape inside a Bullet object; `child` is the compound child index.
  const std::vector<uint32_t>& childList(const btCollisionObject* co) const {
    const Object& o = objects[static_cast<uint32_t>(co->getUserIndex())];
    return co->getUserIndex2() ? o.companionChildren : o.mainChildren;
  }
  static uint32_t childAt(const std::vector<uint32_t>& list, int child) {
    const size_t i = child < 0 ? 0 : std::min(static_cast<size_t>(child), list.size() - 1);
    return list[i];
  }

  // --- validation ------------------------------------------------------------------------------

  float positive(float v, float fallback, const char* what) {
    if (std::isfinite(v) && v > 0.0f) {
      return v;
    }
    warn(std::string(what) + " must be positive and finite; using " + std::to_string(fallback));
    return fallback;
  }

  ColliderDesc sanitize(ColliderDesc d) {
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

  glm::quat sanitize(glm::quat q, const char* what) {
    const float len = glm::length(q);
    if (std::isfinite(len) && len > 1e-6f) {
      return q / len;
    }
    warn(std::string(what) + " is not a rotation; using identity");
    return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  }

  glm::vec3 sanitizeScale(glm::vec3 s) {
    if (!finite(s)) {
      warn("scale is not finite; using 1");
      return glm::vec3(1.0f);
    }
    return glm::max(glm::abs(s), glm::vec3(kMinSize));
  }

  bool sanitizePose(glm::vec3& p, glm::quat& q) {
    if (!finite(p)) {
      warn("position is not finite; ignoring the pose");
      return false;
    }
    q = sanitize(q, "rotation");
    return true;
  }

  // --- slots -----------------------------------------------------------------------------------

  uint32_t allocCollider(uint32_t object, const ColliderDesc& desc) {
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

  void freeCollider(uint32_t slot) {
    colliders.release(slot);
    hot[slot].key = keyOf(colliderIdOf(slot));
  }

  // --- shapes ----------------------------------------------------------------------------------

  std::unique_ptr<btCollisionShape> makeShape(Collider& c, glm::vec3 s) {
    const ColliderDesc& d = c.desc;
    c.local = btTransform(toBt(d.rotation), toBt(d.offset * s));
    switch (d.shape) {
      case Shape::Box: {
        const glm::vec3 half = glm::max(d.halfExtents * s, glm::vec3(kMinSize));
        auto box = std::make_unique<btBoxShape>(toBt(half));
        // Bullet keeps the margin inside the extents; it must not exceed them.
        const float smallest = std::min({half.x, half.y, half.z});
        box->setMargin(std::min(kDefaultBoxMargin, 0.5f * smallest));
        return box;
      }
      case Shape::Sphere:
        return std::make_unique<btSphereShape>(std::max(d.radius * std::max({s.x, s.y, s.z}), kMinSize));
      case Shape::Capsule: {
        const float radius = std::max(d.radius * std::max(s.x, s.z), kMinSize);
        const float cylinder = std::max(0.0f, d.height * s.y - 2.0f * radius);
        return std::make_unique<btCapsuleShape>(radius, cylinder);
      }
    }
    return nullptr;
  }

  // One Bullet shape for a list of colliders: the bare shape when there is one without an offset,
  // otherwise a compound whose child i is list[i].
  btCollisionShape* buildGroup(Object& o, const std::vector<uint32_t>& list) {
    if (list.empty()) {
      return nullptr;
    }
    std::vector<btCollisionShape*> children;
    children.reserve(list.size());
    for (uint32_t slot : list) {
      Collider& c = colliders[slot];
      o.shapes.push_back(makeShape(c, o.scale));
      children.push_back(o.shapes.back().get());
    }
    const Collider& first = colliders[list.front()];
    const bool plain = list.size() == 1 && first.desc.offset == glm::vec3(0.0f) &&
                       first.desc.rotation == glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (plain) {
      return children.front();
    }
    // The child AABB tree only pays off for many children.
    auto compound = std::make_unique<btCompoundShape>(list.size() > 8, static_cast<int>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
      compound->addChildShape(colliders[list[i]].local, children[i]);
    }
    o.shapes.push_back(std::move(compound));
    return o.shapes.back().get();
  }

  // Rebuilds the object's Bullet shapes and objects from its collider list. Must run detached.
  void rebuild(uint32_t slot) {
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
      o.shapes.push_back(std::make_unique<btEmptyShape>());
      mainShape = o.shapes.back().get();
    }
    btCollisionShape* companionShape = buildGroup(o, o.companionChildren);

    btTransform pose = btTransform::getIdentity();
    if (o.main) {
      pose = o.main->getWorldTransform();
    }

    if (!o.main) {
      if (o.kind == BodyKind::Static) {
        o.main = std::make_unique<btCollisionObject>();
      } else {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, mainShape);
        o.main = std::make_unique<btRigidBody>(info);
      }
      o.main->setUserIndex(static_cast<int>(slot));
      o.main->setUserIndex2(0);
    }
    o.main->setCollisionShape(mainShape);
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
    if (o.companion) {
      o.companion->setUserIndex3(single(companionShape, o.companionChildren));
    }
    applyKind(o);
    // The old shapes go only now: nothing references them any more.
    old.clear();
  }

  static void setTriggerFlag(btCollisionObject& co, bool trigger) {
    const int f = co.getCollisionFlags();
    co.setCollisionFlags(trigger ? (f | btCollisionObject::CF_NO_CONTACT_RESPONSE)
                                 : (f & ~btCollisionObject::CF_NO_CONTACT_RESPONSE));
  }

  // Flags, mass properties and angular factor for the object's current kind. Must run detached.
  void applyKind(Object& o) {
    const int response = o.main->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (btRigidBody* rb = o.body()) {
      if (o.kind == BodyKind::Kinematic) {
        rb->setMassProps(0.0f, btVector3(0, 0, 0));
        rb->setCollisionFlags(response | btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
      } else {
        btVector3 inertia(0, 0, 0);
        if (rb->getCollisionShape()->getShapeType() != EMPTY_SHAPE_PROXYTYPE) {
          rb->getCollisionShape()->calculateLocalInertia(o.mass, inertia);
        }
        rb->setCollisionFlags(response);
        rb->setMassProps(o.mass, inertia);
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

  // --- world membership ------------------------------------------------------------------------

  void attach(Object& o) {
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
      o.companion->forceActivationState(o.kind == BodyKind::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    }
    o.inWorld = true;
  }

  void detach(Object& o) {
    if (!o.inWorld) {
      return;
    }
    ++revision;
    if (o.companion) {
      world.removeCollisionObject(o.companion.get());
    }
    if (btRigidBody* rb = o.body()) {
      world.removeRigidBody(rb);
    } else {
      world.removeCollisionObject(o.main.get());
    }
    o.inWorld = false;
  }

  void wakeAround(const Object& o) {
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

  // Brings the broadphase up to date after a pose change: at once for sleeping objects (Bullet
  // leaves them alone), lazily for active ones (the next step or ray cast refreshes them).
  void refreshAabbs(Object& o) {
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

  void syncCompanion(Object& o) {
    if (!o.companion) {
      return;
    }
    const btTransform& t = o.main->getWorldTransform();
    o.companion->setWorldTransform(t);
    o.companion->setInterpolationWorldTransform(t);
  }

  // Detaches, runs `change`, rebuilds the shapes and puts the object back, waking its neighbours
  // before and after.
  template <class F>
  void reshape(uint32_t slot, F&& change) {
    Object& o = objects[slot];
    const bool was = o.inWorld;
    wakeAround(o);
    detach(o);
    change(o);
    rebuild(slot);
    if (was) {
      attach(o);
      wakeAround(o);
    }
  }

  enum class Move { Derive, Jump };

  void place(Object& o, glm::vec3 position, glm::quat rotation, Move move) {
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

  // Closest hit, skipping triggers on request. Bullet's convex casts never report a shape that
  // contains the ray's origin, which gives "a ray does not hit the collider it starts in".
  // The broadphase hands over every object whose box the ray crosses, in no particular order. A box
  // the ray enters only beyond the closest hit so far cannot hold a closer one and is skipped. Bare
  // spheres, boxes and capsules (every character, crate and floor) are then hit exactly here, in the
  // shape's own frame; compounds go through Bullet's convex cast. In a packed crowd that makes a
  // short ray cost a few cheap tests instead of one iterative cast per character along it.
  struct RayCallback final : btCollisionWorld::RayResultCallback {
    const Impl& impl;
    btVector3 from;
    btVector3 delta;
    bool skipTriggers;
    // The closest hit, kept here because needsCollision (const) records the exact hits itself.
    mutable btScalar best = 1.0f;
    mutable const btCollisionObject* bestObject = nullptr;
    mutable uint32_t collider = 0;
    mutable btVector3 normal{0, 0, 0};

    RayCallback(const Impl& i, const btVector3& f, const btVector3& t, bool skip)
        : impl(i), from(f), delta(t - f), skipTriggers(skip) {
      // The default sub-simplex cast misses round shapes by millimetres; GJK is exact enough.
      m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool found() const { return bestObject != nullptr; }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (skipTriggers && !co->hasContactResponse()) {
        return false;
      }
      if (entry(from, delta, proxy->m_aabbMin, proxy->m_aabbMax) >= best) {
        return false;
      }
      const btCollisionShape* shape = co->getCollisionShape();
      const int type = shape->getShapeType();
      if (type != SPHERE_SHAPE_PROXYTYPE && type != BOX_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE) {
        return true;  // Bullet's cast, reported through addSingleResult
      }
      const auto& list = impl.childList(co);
      if (list.empty()) {
        return false;
      }
      const btTransform& t = co->getWorldTransform();
      const btVector3 o = t.invXform(from);
      const btVector3 d = t.getBasis().transpose() * delta;
      btVector3 n(0, 0, 0);
      btScalar f = -1.0f;
      if (type == SPHERE_SHAPE_PROXYTYPE) {
        f = raySphere(o, d, static_cast<const btSphereShape*>(shape)->getRadius(), n);
      } else if (type == BOX_SHAPE_PROXYTYPE) {
        f = rayBox(o, d, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), n);
      } else {
        const auto* capsule = static_cast<const btCapsuleShape*>(shape);
        f = rayCapsule(o, d, capsule->getRadius(), capsule->getHalfHeight(), capsule->getUpAxis(), n);
      }
      if (f >= 0.0f && f < best) {
        best = f;
        bestObject = co;
        collider = list.front();
        normal = t.getBasis() * n;
      }
      return false;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      const auto& list = impl.childList(r.m_collisionObject);
      if (list.empty()) {
        return m_closestHitFraction;
      }
      const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
      const uint32_t slot = Impl::childAt(list, child);
      // A cast that starts inside a compound's child reports it at once: not a hit, as for bare shapes.
      if (r.m_hitFraction <= 0.0f || r.m_hitFraction >= best) {
        return m_closestHitFraction;
      }
      best = r.m_hitFraction;
      bestObject = r.m_collisionObject;
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      collider = slot;
      normal = normalInWorldSpace ? r.m_hitNormalLocal
                                  : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return m_closestHitFraction;
    }

    // The ray is o + f d for f in [0, 1]. Each test returns the entry fraction and the outward normal
    // there, or -1 when the ray misses or starts inside (a ray does not hit what it starts in).

    // Slab test against an axis-aligned box; past 1 when the ray misses it.
    static btScalar entry(const btVector3& o, const btVector3& d, const btVector3& lo, const btVector3& hi) {
      btScalar t0 = 0.0f, t1 = 1.0f;
      for (int a = 0; a < 3; ++a) {
        if (std::abs(d[a]) < 1e-12f) {
          if (o[a] < lo[a] || o[a] > hi[a]) {
            return 2.0f;
          }
          continue;
        }
        btScalar near = (lo[a] - o[a]) / d[a], far = (hi[a] - o[a]) / d[a];
        if (near > far) {
          std::swap(near, far);
        }
        t0 = std::max(t0, near);
        t1 = std::min(t1, far);
        if (t0 > t1) {
          return 2.0f;
        }
      }
      return t0;
    }

    static btScalar raySphere(const btVector3& o, const btVector3& d, btScalar r, btVector3& n) {
      const btScalar c = o.length2() - r * r;
      if (c <= 0.0f) {
        return -1.0f;
      }
      const btScalar a = d.length2(), b = o.dot(d);
      const btScalar disc = b * b - a * c;
      if (disc < 0.0f || b >= 0.0f) {
        return -1.0f;
      }
      const btScalar f = (-b - std::sqrt(disc)) / a;
      if (f > 1.0f) {
        return -1.0f;
      }
      n = (o + d * f) / r;
      return f;
    }

    static btScalar rayBox(const btVector3& o, const btVector3& d, const btVector3& h, btVector3& n) {
      if (std::abs(o.x()) <= h.x() && std::abs(o.y()) <= h.y() && std::abs(o.z()) <= h.z()) {
        return -1.0f;
      }
      const btScalar f = entry(o, d, -h, h);
      if (f > 1.0f) {
        return -1.0f;
      }
      // The face entered is the one the entry point lies on (nearest to it, relative to the size).
      const btVector3 p = o + d * f;
      int axis = 0;
      btScalar most = -1.0f;
      for (int a = 0; a < 3; ++a) {
        const btScalar q = std::abs(p[a]) / h[a];
        if (q > most) {
          most = q;
          axis = a;
        }
      }
      n.setZero();
      n[axis] = p[axis] < 0.0f ? -1.0f : 1.0f;
      return f;
    }

    // A capsule is its cylinder and two end spheres; from outside, the ray enters it where it first
    // enters one of them.
    static btScalar rayCapsule(const btVector3& o, const btVector3& d, btScalar r, btScalar half, int up,
                               btVector3& n) {
      const int u = up, v = (up + 1) % 3, w = (up + 2) % 3;
      const btScalar along = std::clamp(o[u], -half, half);
      btVector3 axisPoint(0, 0, 0);
      axisPoint[u] = along;
      if ((o - axisPoint).length2() <= r * r) {
        return -1.0f;
      }
      btScalar bestF = 2.0f;
      const btScalar a = d[v] * d[v] + d[w] * d[w];
      if (a > 1e-12f) {
        const btScalar b = o[v] * d[v] + o[w] * d[w];
        const btScalar c = o[v] * o[v] + o[w] * o[w] - r * r;
        const btScalar disc = b * b - a * c;
        if (disc >= 0.0f) {
          const btScalar f = (-b - std::sqrt(disc)) / a;
          const btScalar y = o[u] + d[u] * f;
          if (f >= 0.0f && f <= 1.0f && std::abs(y) <= half) {
            bestF = f;
            n = o + d * f;
            n[u] = 0.0f;
            n /= r;
          }
        }
      }
      for (const btScalar end : {-half, half}) {
        btVector3 c(0, 0, 0);
        c[u] = end;
        btVector3 sn;
        const btScalar f = raySphere(o - c, d, r, sn);
        if (f >= 0.0f && f < bestF) {
          bestF = f;
          n = sn;
        }
      }
      return bestF <= 1.0f ? bestF : -1.0f;
    }
  };

  // --- contacts --------------------------------------------------------------------------------

  // Mirrors an object's kind and epoch into its colliders' hot records.
  void refreshHot(const Object& o) {
    for (ColliderId c : o.colliders) {
      hot[c.index].kind = o.kind;
      hot[c.index].epoch = o.epoch;
    }
  }

  void addPair(uint32_t ca, uint32_t cb, bool trigger) {
    const Hot& ha = hot[ca];
    const Hot& hb = hot[cb];
    Pair p;
    p.a = ha.key;
    p.b = hb.key;
    p.epochA = ha.epoch;
    p.epochB = hb.epoch;
    p.trigger = trigger;
    if (p.b < p.a) {
      std::swap(p.a, p.b);
      std::swap(p.epochA, p.epochB);
    }
    current.push_back(p);
  }

  static bool isCompound(const btCollisionObject* co) {
    return co->getCollisionShape()->getShapeType() == COMPOUND_SHAPE_PROXYTYPE;
  }

  void collectPairs() {
    current.clear();
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const int points = m->getNumContacts();
      if (points == 0) {
        continue;
      }
      const btCollisionObject* o0 = m->getBody0();
      const btCollisionObject* o1 = m->getBody1();
      const bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
      const int single0 = o0->getUserIndex3(), single1 = o1->getUserIndex3();
      if (single0 >= 0 && single1 >= 0) {
        bool touching = !trigger;
        for (int p = 0; p < points && !touching; ++p) {
          touching = m->getContactPoint(p).getDistance() <= 0.0f;
        }
        if (touching) {
          addPair(static_cast<uint32_t>(single0), static_cast<uint32_t>(single1), trigger);
        }
        if (trigger && (o0->isActive() || o1->isActive())) {
          m->clearManifold();
        }
        continue;
      }
      const auto& list0 = childList(o0);
      const auto& list1 = childList(o1);
      if (list0.empty() || list1.empty()) {
        continue;
      }
      if (!isCompound(o0) && !isCompound(o1)) {
        bool touching = !trigger;
        for (int p = 0; p < points && !touching; ++p) {
          touching = m->getContactPoint(p).getDistance() <= 0.0f;
        }
        if (touching) {
          addPair(list0.front(), list1.front(), trigger);
        }
      } else {
        for (int p = 0; p < points; ++p) {
          const btManifoldPoint& pt = m->getContactPoint(p);
          // A trigger counts real overlap only; solid pairs count every manifold point.
          if (trigger && pt.getDistance() > 0.0f) {
            continue;
          }
          addPair(childAt(list0, isCompound(o0) ? pt.m_index0 : 0), childAt(list1, isCompound(o1) ? pt.m_index1 : 0),
                  trigger);
        }
      }
      // Recomputed next step only if one side is awake; a sleeping pair keeps its points.
      if (trigger && (o0->isActive() || o1->isActive())) {
        m->clearManifold();
      }
    }
    std::sort(current.begin(), current.end());
    current.erase(
        std::unique(current.begin(), current.end(), [](const Pair& x, const Pair& y) { return x.sameKey(y); }),
        current.end());
  }

  bool alive(uint64_t key, uint32_t epoch) const {
    const Hot& h = hot[static_cast<uint32_t>(key >> 32)];
    return h.key == key && h.epoch == epoch;
  }
  bool alive(const Pair& p) const { return alive(p.a, p.epochA) && alive(p.b, p.epochB); }

  ContactSide side(uint64_t key) const {
    const Hot& h = hot[static_cast<uint32_t>(key >> 32)];
    return {{static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key)},
            {h.object, h.objectGeneration},
            h.user,
            h.objectUser,
            h.kind};
  }
  ContactPair publicPair(const Pair& p) const { return {side(p.a), side(p.b), p.trigger}; }

  // Merge of two sorted lists: only-current -> begin, both -> persist, only-previous -> end.
  void diffPairs() {
    events.begin.clear();
    events.persist.clear();
    events.end.clear();
    size_t i = 0, j = 0;
    while (i < previous.size() || j < current.size()) {
      if (j == current.size() || (i < previous.size() && previous[i] < current[j])) {
        if (alive(previous[i])) {
          events.end.push_back(publicPair(previous[i]));
        }
        ++i;
      } else if (i == previous.size() || current[j] < previous[i]) {
        events.begin.push_back(publicPair(current[j]));
        ++j;
      } else {
        const bool same = previous[i].epochA == current[j].epochA && previous[i].epochB == current[j].epochB;
        (same ? events.persist : events.begin).push_back(publicPair(current[j]));
        ++i;
        ++j;
      }
    }
    previous.swap(current);
  }
};

// --- PhysicsWorld --------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setWarningSink(WarningSink sink) {
  if (sink) {
    impl_->warn = std::move(sink);
  }
}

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
  w.wakeAround(*o);
  w.detach(*o);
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
    o.colliders.erase(std::find(o.colliders.begin(), o.colliders.end(), id));
    w.freeCollider(id.index);
  });
}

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
  if (o->kind == BodyKind::Static) {
    return;
  }
  const BodyKind next = kinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
  if (o->kind == next) {
    return;
  }
  const bool was = o->inWorld;
  w.detach(*o);
  o->kind = next;
  w.refreshHot(*o);
  btRigidBody* rb = o->body();
  rb->clearForces();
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
  return o && o->kind != BodyKind::Static ? o->mass : 0.0f;
}

void PhysicsWorld::setMass(ObjectId id, float mass) {
  Impl& w = *impl_;
  Impl::Object* o = w.get(id);
  if (!o || o->kind == BodyKind::Static) {
    return;
  }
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
    rb->setAngularVelocity(btVector3(0, 0, 0));
  }
  rb->activate();
}

void PhysicsWorld::setMaterial(ObjectId id, float friction, float restitution) {
  Impl::Object* o = impl_->get(id);
  if (!o) {
    return;
  }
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
    w.wakeAround(*o);
    w.detach(*o);
    if (btRigidBody* rb = o->body()) {
      rb->clearForces();
    }
    o->enabled = false;
    ++o->epoch;  // its open pairs are dropped, not ended
    w.refreshHot(*o);
  } else {
    o->enabled = true;
    w.attach(*o);
    w.wakeAround(*o);
  }
}

void PhysicsWorld::setApart(ObjectId a, ObjectId b, bool apart) {
  Impl& w = *impl_;
  Impl::Object* x = w.get(a);
  Impl::Object* y = w.get(b);
  if (!x || !y || x == y) {
    return;
  }
  const bool was = std::find(x->apart.begin(), x->apart.end(), b.index) != x->apart.end();
  if (was == apart) {
    return;
  }
  if (apart) {
    x->apart.push_back(b.index);
    y->apart.push_back(a.index);
    ++w.apartPairs;
    w.forgetPairs(*x, *y);
  } else {
    std::erase(x->apart, b.index);
    std::erase(y->apart, a.index);
    --w.apartPairs;
    // A resting body would not notice the other is back.
    for (Impl::Object* o : {x, y}) {
      if (btRigidBody* rb = o->body(); rb && o->kind == BodyKind::Dynamic && o->inWorld) {
        rb->activate();
      }
    }
  }
}

bool PhysicsWorld::apart(ObjectId a, ObjectId b) const {
  const Impl::Object* x = impl_->get(a);
  return x && impl_->get(b) && std::find(x->apart.begin(), x->apart.end(), b.index) != x->apart.end();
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
  if (s == o->scale) {
    return;
  }
  w.reshape(id.index, [&](Impl::Object& obj) { obj.scale = s; });
}

glm::vec3 PhysicsWorld::scale(ObjectId id) const {
  const Impl::Object* o = impl_->get(id);
  return o ? o->scale : glm::vec3(0.0f);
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

void PhysicsWorld::step() {
  Impl& w = *impl_;
  // maxSubSteps 0: exactly one internal step of kFixedStep, no interpolation.
  const double t0 = threadSeconds();
  w.world.stepSimulation(kFixedStep, 0);
  w.bulletSeconds += threadSeconds() - t0;
  ++w.steps;
  ++w.revision;
  for (Impl::Object& o : w.objects) {
    if (o.live && o.inWorld && o.companion && o.kind == BodyKind::Dynamic) {
      w.syncCompanion(o);
    }
  }
  w.aabbsStale = true;  // integration moved the bodies after Bullet computed their AABBs
  w.collectPairs();
  w.diffPairs();
}

const ContactEvents& PhysicsWorld::events() const { return impl_->events; }
uint64_t PhysicsWorld::revision() const { return impl_->revision; }
uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

std::optional<RayHit> PhysicsWorld::rayCast(glm::vec3 origin, glm::vec3 direction, float length,
                                            RayOptions options) const {
  Impl& w = *impl_;
  const float len2 = glm::dot(direction, direction);
  if (!finite(origin) || !std::isfinite(len2) || len2 < 1e-12f || !std::isfinite(length) || length <= 0.0f) {
    return std::nullopt;
  }
  const glm::vec3 dir = direction / std::sqrt(len2);
  if (w.aabbsStale) {
    w.world.updateAabbs();
    w.aabbsStale = false;
  }
  const btVector3 from = toBt(origin), to = toBt(origin + dir * length);
  Impl::RayCallback cb(w, from, to, options.skipTriggers);
  w.world.rayTest(from, to, cb);
  if (!cb.found()) {
    return std::nullopt;
  }
  const Impl::Collider& c = w.colliders[cb.collider];
  const Impl::Object& o = w.objects[c.object];
  RayHit hit;
  hit.collider = w.colliderIdOf(cb.collider);
  hit.object = w.idOf(c.object);
  hit.colliderUser = c.desc.user;
  hit.objectUser = o.user;
  hit.kind = o.kind;
  hit.distance = length * cb.best;
  hit.point = origin + dir * hit.distance;
  glm::vec3 n = toGlm(cb.normal);
  const float nl = glm::length(n);
  hit.normal = nl > 0.0f ? n / nl : -dir;
  return hit;
}

WorldStats PhysicsWorld::stats() const {
  return {impl_->objects.liveCount(), impl_->colliders.liveCount(), static_cast<uint32_t>(impl_->previous.size()),
          impl_->bulletSeconds};
}

}  // namespace bb::phys
