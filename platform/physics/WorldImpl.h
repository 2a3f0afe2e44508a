#pragma once
// The state behind PhysicsWorld, shared by the files of this folder, each of which keeps one
// concern: Bodies.cpp (slots, shapes, kinds, world membership), Motion.cpp (poses, velocities,
// waking), Filtering.cpp (groups, masks, objects set apart), Contacts.cpp (pair collection and
// begin/persist/end), Queries.cpp (rays), PairCache.cpp (the broadphase's pair list) and
// PhysicsWorld.cpp (the step and the world's life).
//
// Bookkeeping that the public header does not show:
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
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/SlotPool.h"
#include "platform/physics/PhysicsWorld.h"

namespace bb::phys {

inline btVector3 toBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat toGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Broadphase groups: dynamic bodies pair with everything, kinematic and static objects only with
// dynamic bodies.
inline constexpr int kGroupDynamic = 1;
inline constexpr int kGroupKinematic = 2;
inline constexpr int kGroupStatic = 4;
// Set in a trigger companion's group (never in a mask): only such pairs need the owner test.
inline constexpr int kGroupCompanion = 8;

// Capsule-box pairs go to an exact test of our own instead of Bullet's GJK (CapsuleBox.cpp).
void useCapsuleBox(btCollisionDispatcher& dispatcher);

int groupOf(BodyKind k);
int maskOf(BodyKind k);

// Group and mask test plus "never with yourself": a body and its own trigger companion share
// the owner slot in userIndex.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Bullet's hashed pair list, which finds a proxy's pairs by walking every pair, twice whenever a body
// leaves the world (a kind switch, a reshape), so a crowd landing at once cost the square of the
// crowd. This one keeps each proxy's partners and touches only that proxy's pairs, in the order
// Bullet's walk would: the list, its algorithms and manifolds end up exactly as Bullet's would
// (PairCache.cpp).
struct PairCache final : btHashedOverlappingPairCache {
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override;
  void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) override;
  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

 private:
  std::vector<btBroadphaseProxy*>& partnersOf(const btBroadphaseProxy* p);
  // The indices in the pair list of the proxy's pairs, in its partner list's order.
  void indicesOf(btBroadphaseProxy* proxy, const std::vector<btBroadphaseProxy*>& partners);

  std::vector<std::vector<btBroadphaseProxy*>> partners_;  // by proxy uid
  std::vector<btBroadphaseProxy*> gone_;                   // scratch: the partners being removed
  std::vector<int> index_;                                 // scratch: their pairs' places in the list
};

// Bullet's collision configuration: its manifold and algorithm pools live as long as the world,
// across clear().
struct PhysicsWorld::Pools {
  Pools();
  btDefaultCollisionConfiguration config;
};

struct PhysicsWorld::Impl {
  struct Collider {
    uint32_t generation = 1;                         // slot generation (SlotPool)
    bool live = false;                               // slot in use (SlotPool)
    uint32_t object = 0;                             // owner's object slot
    ColliderDesc desc;                               // as given, sanitized
    btTransform local = btTransform::getIdentity();  // place in the object, scaled; set by rebuild
  };

  struct Object {
    uint32_t generation = 1;                                // slot generation (SlotPool)
    bool live = false;                                      // slot in use (SlotPool)
    BodyKind kind = BodyKind::Static;                       // what the body is now
    float mass = 1.0f;                                      // used while dynamic; kept across kinematic switches
    bool lockRotation = false;                              // angular factor 0
    bool enabled = true;                                    // what the caller asked for
    bool inWorld = false;                                   // its Bullet objects are in the dynamics world
    uint32_t epoch = 0;                                     // bumped on disable: its open pairs are dropped
    uint64_t user = 0;                                      // the caller's value
    glm::vec3 scale{1.0f};                                  // world scale applied to every collider
    std::unique_ptr<btCollisionObject> main;                // btRigidBody unless static
    std::unique_ptr<btCollisionObject> companion;           // trigger colliders beside solid ones
    std::vector<std::unique_ptr<btCollisionShape>> shapes;  // every shape main and companion use
    std::vector<ColliderId> colliders;                      // creation order
    std::vector<uint32_t> mainChildren;                     // collider slots by compound child index
    std::vector<uint32_t> companionChildren;                // the same for the companion
    std::vector<uint32_t> apart;  // object slots it never touches; kept mutual, cleared on remove
    // Bullet's contact breaking threshold of the main and the companion shape (by userIndex2),
    // worked out when they are built.
    float breaking[2] = {0.0f, 0.0f};

    // The rigid body, or nullptr for a static object.
    btRigidBody* body() const { return kind == BodyKind::Static ? nullptr : static_cast<btRigidBody*>(main.get()); }
  };

  // What the per-step contact pass reads about a collider, packed apart from the cold data so the
  // pass over thousands of pairs stays in cache. Kept in step with Collider and Object.
  struct Hot {
    uint64_t key = 0;                  // (slot << 32) | generation; a freed slot's key matches no old pair
    uint64_t user = 0;                 // the collider's user value
    uint64_t objectUser = 0;           // its object's user value
    uint32_t object = 0;               // its object's slot
    uint32_t objectGeneration = 0;     // its object's generation
    uint32_t epoch = 0;                // its object's epoch
    BodyKind kind = BodyKind::Static;  // its object's kind
  };

  // A touching pair as remembered between steps; keys are (collider index << 32 | generation).
  struct Pair {
    uint64_t a = 0, b = 0;            // collider keys, a < b
    uint32_t epochA = 0, epochB = 0;  // the owners' epochs when seen
    bool trigger = false;             // either side is a trigger
    bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool sameKey(const Pair& o) const { return a == o.a && b == o.b; }
  };

  // Bullet asks this for every overlapping pair on every step, so a pair set apart after it met
  // stops at once and one let back meets again without re-entering the broadphase.
  struct Dispatcher final : btCollisionDispatcher {
    const Impl& impl;  // for the apart lists and the shapes' thresholds
    Dispatcher(btCollisionConfiguration* c, const Impl& i) : btCollisionDispatcher(c), impl(i) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
    // Bullet's own, with the shapes' thresholds looked up instead of worked out through a bounding
    // sphere for every new manifold: a crowd landing at once makes thousands in one step.
    btPersistentManifold* getNewManifold(const btCollisionObject* a, const btCollisionObject* b) override;
  };

  // The closest-hit ray callback (Queries.cpp).
  struct RayCallback;

  // Bullet's AABB trees, with a ray walk that leaves out the subtrees the ray enters only beyond
  // the closest hit found so far (Queries.cpp).
  struct Broadphase final : btDbvtBroadphase {
    explicit Broadphase(PairCache& pairs) : btDbvtBroadphase(&pairs) {}
    const RayCallback* ray = nullptr;               // the query in flight; nullptr walks as Bullet does
    btAlignedObjectArray<const btDbvtNode*> stack;  // kept between queries
    void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                 const btVector3& aabbMin, const btVector3& aabbMax) override;
  };

  btDefaultCollisionConfiguration& config;                                    // Bullet's allocators, kept
  Dispatcher dispatcher{&config, *this};                                      // narrowphase
  PairCache pairCache;                                                        // the broadphase's pairs
  Broadphase broadphase{pairCache};                                           // AABB trees
  btSequentialImpulseConstraintSolver solver;                                 // contact solver
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};  // the dynamics world
  PairFilter filter;                                                          // broadphase pair test

  SlotPool<Object> objects;      // every object, by slot
  SlotPool<Collider> colliders;  // every collider, by slot
  std::vector<Hot> hot;          // by collider slot
  uint32_t apartPairs = 0;       // none in a fight: the dispatcher then skips the look-up

  std::vector<Pair> previous, current;  // sorted touching pairs of the last step and this one
  ContactEvents events;                 // the lists handed out
  uint64_t steps = 0;                   // steps taken
  uint64_t revision = 1;                // rises with every change of what a ray could see
  bool costClock = false;               // time the step and the ray walks
  double bulletSeconds = 0.0;           // thread CPU time inside stepSimulation
  double raySeconds = 0.0;              // time inside Bullet's ray walks
  double aabbSeconds = 0.0;             // time refreshing the boxes for the rays
  uint64_t rays = 0;                    // ray walks
  bool aabbsStale = false;              // active objects moved since Bullet last refreshed their AABBs

  // Where bad data is reported.
  WarningSink warn = [](std::string_view msg) {
    std::fprintf(stderr, "physics: %.*s\n", static_cast<int>(msg.size()), msg.data());
  };

  explicit Impl(btDefaultCollisionConfiguration& pools);
  ~Impl();

  // --- lookup (Bodies.cpp) ---------------------------------------------------------------------
  Object* get(ObjectId id) { return objects.get(id); }
  const Object* get(ObjectId id) const { return objects.get(id); }
  Collider* get(ColliderId id) { return colliders.get(id); }
  const Collider* get(ColliderId id) const { return colliders.get(id); }
  ObjectId idOf(uint32_t slot) const { return objects.idOf<ObjectTag>(slot); }
  ColliderId colliderIdOf(uint32_t slot) const { return colliders.idOf<ColliderTag>(slot); }
  static uint64_t keyOf(ColliderId id) { return (uint64_t{id.index} << 32) | id.generation; }
  // Collider slots of a Bullet object's shapes, by compound child index.
  const std::vector<uint32_t>& childList(const btCollisionObject* co) const;
  // The list entry for a compound child index, clamped into the list.
  static uint32_t childAt(const std::vector<uint32_t>& list, int child);

  // --- validation (Bodies.cpp): bad values are reported and replaced -----------------------------
  float positive(float v, float fallback, const char* what);
  ColliderDesc sanitize(ColliderDesc d);
  glm::quat sanitize(glm::quat q, const char* what);
  glm::vec3 sanitizeScale(glm::vec3 s);
  // False (reported) for a non-finite position; normalises the rotation.
  bool sanitizePose(glm::vec3& p, glm::quat& q);

  // --- slots and shapes (Bodies.cpp) -----------------------------------------------------------
  uint32_t allocCollider(uint32_t object, const ColliderDesc& desc);
  void freeCollider(uint32_t slot);
  // The collider's Bullet shape at scale `s`; sets its local transform.
  std::unique_ptr<btCollisionShape> makeShape(Collider& c, glm::vec3 s);
  // One Bullet shape for a list of colliders: the bare shape when there is one without an offset,
  // otherwise a compound whose child i is list[i].
  btCollisionShape* buildGroup(Object& o, const std::vector<uint32_t>& list);
  // Rebuilds the object's Bullet shapes and objects from its collider list. Must run detached.
  void rebuild(uint32_t slot);
  static void setTriggerFlag(btCollisionObject& co, bool trigger);
  // Flags, mass properties and angular factor for the object's current kind. Must run detached.
  void applyKind(Object& o);

  // --- world membership (Bodies.cpp) -----------------------------------------------------------
  void attach(Object& o);
  void detach(Object& o);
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

  // --- motion (Motion.cpp) ---------------------------------------------------------------------
  // Wakes every dynamic body whose AABB touches the object's.
  void wakeAround(const Object& o);
  // Brings the broadphase up to date after a pose change: at once for sleeping objects (Bullet
  // leaves them alone), lazily for active ones (the next step or ray cast refreshes them).
  void refreshAabbs(Object& o);
  // Brings every active object's broadphase box up to its pose, leaving the broadphase exactly as
  // Bullet's own refresh would.
  void refreshActiveAabbs();
  // The trigger companion follows the main object.
  void syncCompanion(Object& o);
  enum class Move { Derive, Jump };
  // Sets the pose; a kinematic body derives its velocity from the move unless it jumps.
  void place(Object& o, glm::vec3 position, glm::quat rotation, Move move);

  // --- filtering (Filtering.cpp) ---------------------------------------------------------------
  // The two Bullet objects' owners are set apart.
  bool apart(const btCollisionObject* a, const btCollisionObject* b) const;
  // Drops the contact algorithms (and their manifolds) Bullet holds between two objects, so no old
  // point keeps pushing or reporting once they are set apart.
  void forgetPairs(Object& x, Object& y);

  // --- contacts (Contacts.cpp) -----------------------------------------------------------------
  // Mirrors an object's kind and epoch into its colliders' hot records.
  void refreshHot(const Object& o);
  void addPair(uint32_t ca, uint32_t cb, bool trigger);
  // Reads the manifolds into `current`, sorted and without duplicates.
  void collectPairs();
  // The collider with this key still exists with this epoch.
  bool alive(uint64_t key, uint32_t epoch) const;
  bool alive(const Pair& p) const { return alive(p.a, p.epochA) && alive(p.b, p.epochB); }
  ContactSide side(uint64_t key) const;
  ContactPair publicPair(const Pair& p) const { return {side(p.a), side(p.b), p.trigger}; }
  // Merge of two sorted lists: only-current -> begin, both -> persist, only-previous -> end.
  void diffPairs();
};

}  // namespace bb::phys
