#pragma once
// The physics system: connects the scene's RigidBody and Collider components to one PhysicsWorld
// per scene and runs one fixed step of it per Engine fixed step.
//
// Each fixed step:
//   1. new components get records (a RigidBody one object; a Collider joins the object of the body
//      it moves with, or becomes a static object of its own), colliders whose owner may have changed
//      are re-homed, objects are created for new bodies with all their colliders at once;
//   2. every body is set apart from its ancestors' bodies (a rider never pushes what it rides on),
//      refreshed as parenting changes; game state is pushed: active flags (an inactive entity's object is disabled),
//      mass, kinematic switch, rotation lock, material, collider shape edits, and transforms whose Entity::worldStamp
//      moved: kinematic bodies and static colliders follow their entity's world pose, a dynamic body
//      is moved only when game code wrote its own transform (its local pose or parent changed), so
//      a parent's motion does not drag a dynamic child; scale resizes the object; then velocities set
//      by game code and pending continuous forces;
//   3. PhysicsWorld::step();
//   4. pending forces are cleared, dynamic bodies write their world pose back (parents before
//      children, so a child's world pose is the simulated one) and every body caches its velocities;
//      the stamps seen after the write-back are remembered, so our own write is not a game write;
//      kinematic riders of bodies that moved follow at once, so queries until the next step find
//      them where their entities are;
//   5. the step's begin, persist and end lists (sorted by the world) become events naming entities
//      and components by id; they are resolved again at delivery, through Engine::forBehaviours, so
//      a hook may destroy or deactivate anything.
// Records live in slot pools (slot + generation in the world's user values); a component's
// backendId is its record slot and PhysicsBackend::detach frees it. All work is O(components) per
// step plus the world's own cost.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/RigidBody.h"
#include "platform/SlotPool.h"
#include "platform/WorldSystem.h"
#include "platform/physics/PhysicsWorld.h"

namespace bb {

class Engine;

// Contract:
// - Added with Engine::addSystem; runs in Engine::frame's fixed-step stage. Navigation, which sets
//   body velocities, must be added before it so that its velocities reach the same step.
// - Components are picked up on the first fixed step after they were added; game code may set their
//   fields freely until then. Ray casts and picks see the world as of the last step, except that
//   colliders of entities switched off since then are taken out at once.
// - Events go to the behaviours of the collider's entity and, when the collider sits on a child of its
//   body, also of the body's entity. Collision::other is the entity carrying the other side's body
//   (else its collider's entity). A trigger pair gives each side onTrigger*(the other collider's
//   entity). Order per step: begins, persists, ends, each in the world's sorted pair order, side a
//   before side b.
// - A body and the bodies of its ancestors (at any depth) never touch; detached, they touch again.
class PhysicsSystem final : public WorldSystem, public PhysicsBackend {
 public:
  explicit PhysicsSystem(Engine& engine);
  ~PhysicsSystem() override;

  void sceneLoaded() override;
  void sceneUnloading() override;
  void fixedStep() override;
  // The entity a press on this ray reaches: the first collider's body entity (or its own entity).
  Entity* pick(Vec3 origin, Vec3 dir) override;
  bool raycast(Vec3 origin, Vec3 dir, float length, RaycastHit& out) override;

  void detach(RigidBody& body) override;
  void detach(Collider& collider) override;

  // The world of the current scene (created on first use), for tests and benchmarks.
  phys::PhysicsWorld& world();

  // Where a press ray reaches.
  static constexpr float kPickLength = 1000.0f;
  // A kinematic body that jumps further than this in one step was teleported, not moved: it gets no
  // velocity from the jump (and so does not fling what it touches).
  static constexpr float kTeleportDistance = 5.0f;

 private:
  struct BodyRec;
  struct ColliderRec;
  struct Event;

  // Forgets every record and empties the world (which stays, with its pools).
  void release();
  void ensureWorld();
  void discover();
  void rehome();
  void createObjects();
  void follow(BodyRec& body, bool jumped);
  void rescale(BodyRec& body, const Entity& e);  // the world takes the entity's scale where it changed
  void dropStale(ColliderRec& collider);
  void linkRiders();
  void pushBodies();
  void pushColliders();
  void writeBack();
  void collectEvents();
  void deliverEvents();

  void freeBody(uint32_t slot);
  void freeCollider(uint32_t slot);
  void unlink(uint32_t collider);
  phys::ColliderDesc describe(const ColliderRec& rec, const Entity* bodyEntity) const;
  BodyRec* bodyOf(const RigidBody* rb);
  const ColliderRec* colliderByUser(uint64_t user) const;
  bool castRay(Vec3 origin, Vec3 dir, float length, RaycastHit& out);

  // Answers of this frame's ray casts while the world stays as it was: the fighters of one character
  // ask the very same question one after the other. Open addressing; an entry counts only while its
  // stamp is the table's, so emptying it is one increment.
  struct RayMemo {
    Vec3 origin{0.0f}, dir{0.0f};
    float length = 0.0f;
    uint64_t stamp = 0;
    bool hit = false;
    RaycastHit out;
  };
  void syncMemo();
  RayMemo* probe(Vec3 origin, Vec3 dir, float length);
  void remember(Vec3 origin, Vec3 dir, float length, bool hit, const RaycastHit& out);
  std::vector<RayMemo> rayMemo_;
  size_t rayMemoCount_ = 0;
  uint64_t rayMemoStamp_ = 1;
  uint64_t rayMemoRevision_ = 0;
  uint64_t rayMemoFrame_ = 0;

  Engine& engine_;
  std::unique_ptr<phys::PhysicsWorld> world_;
  SlotPool<BodyRec> bodies_;
  SlotPool<ColliderRec> colliders_;
  std::vector<uint32_t> newBodies_;
  std::vector<RigidBody*> foundBodies_;  // discover()'s scratch, kept so that a step allocates nothing
  std::vector<Collider*> foundColliders_;
  std::vector<Event> events_;
  std::vector<Event> spare_;               // the delivered list's buffer, kept for the next step
  std::vector<phys::ObjectId> ancestors_;  // scratch for linkRiders
  std::vector<uint32_t> nested_;           // scratch: dynamic bodies below the root, written back by depth
};

}  // namespace bb
