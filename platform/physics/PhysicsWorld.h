#pragma once
// The physics world: rigid bodies, colliders, contacts, triggers and ray casts on one Bullet
// dynamics world, addressed by generational ids. It knows nothing of entities; every object and
// collider carries a `user` value that the engine fills with its own ids.
//
// How it works:
// - An object is a dynamic or kinematic rigid body, or a static collider (no body). Its solid
//   colliders form one Bullet shape (a compound when there is more than one, or an offset); its
//   trigger colliders sit in a second, response-free collision object that follows the first, so a
//   body can carry both. An object with triggers only puts them on the body itself.
// - step() advances exactly one fixed step. Afterwards the contact manifolds are read (never from
//   inside Bullet's callbacks), every touching collider pair is keyed by its two collider ids,
//   the keys are sorted and merged with the previous step's sorted keys into begin, persist and
//   end lists: O(pairs log pairs), with buffers that keep their capacity between steps.
// - Pair filtering happens in the broadphase: kinematic and static objects never pair with each
//   other (nor kinematic with kinematic, nor static with static), and an object never pairs with
//   its own trigger volume. Objects set apart (setApart) are skipped by the dispatcher on every
//   step, so the relation can change while they overlap.
// - Resting bodies fall asleep as Bullet decides; anything that moves, resizes, removes or
//   disables an object wakes the bodies around it, and forces and velocity changes wake the body.
#ifndef GLM_FORCE_SILENT_WARNINGS
#define GLM_FORCE_SILENT_WARNINGS
#endif
#include <compare>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/FixedStep.h"
#include "platform/Id.h"

namespace bb::phys {

inline constexpr glm::vec3 kGravity{0.0f, -9.81f, 0.0f};

// Value handles: slot index plus generation. A default-constructed id is "none"; an id whose
// object was removed reads as stale, even after its slot is reused, and every call through a
// stale or empty id does nothing (getters return zero values).
struct ObjectTag;
struct ColliderTag;
using ObjectId = Id<ObjectTag>;
using ColliderId = Id<ColliderTag>;

enum class BodyKind : uint8_t {
  Static,     // a plain collider, no rigid body; moved only by setPose
  Kinematic,  // a rigid body moved by the caller's setPose every step; pushes dynamic bodies
  Dynamic,    // a rigid body moved by gravity, forces and contacts
};

enum class Shape : uint8_t { Box, Sphere, Capsule };

// One collider shape, sized in the object's unscaled local frame; the object's scale multiplies
// sizes and offsets.
struct ColliderDesc {
  Shape shape = Shape::Box;
  glm::vec3 halfExtents{0.5f};  // Box
  float radius = 0.5f;          // Sphere, Capsule (scaled by the larger of |scale.x|, |scale.z|
                                // for a capsule, by the largest component for a sphere)
  float height = 2.0f;          // Capsule: tip to tip along local y, caps included (scaled by y)
  glm::vec3 offset{0.0f};       // position in the object's frame
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool trigger = false;  // no contact response; reports overlaps as trigger pairs
  uint64_t user = 0;
};

// An object's origin is its pose and, for a body, its centre of mass: collider offsets do not move
// it. `user` is typically the entity that carries the rigid body; a static object has no body, so
// the caller decides what it stores there (zero, or the collider's entity).
struct ObjectDesc {
  BodyKind kind = BodyKind::Static;
  float mass = 1.0f;  // used while dynamic; kept across kinematic switches
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  bool lockRotation = false;  // angular factor 0: upright characters
  // Surface of every solid collider; Bullet multiplies the two sides' values at a contact.
  float friction = 0.5f;
  float restitution = 0.0f;
  bool enabled = true;
  uint64_t user = 0;
  std::span<const ColliderDesc> colliders;
};

struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// One side of a touching pair, with the values the caller stored.
struct ContactSide {
  ColliderId collider;
  ObjectId object;
  uint64_t colliderUser = 0;
  uint64_t objectUser = 0;
  BodyKind kind = BodyKind::Static;
};

// A touching collider pair. `a` holds the collider with the smaller id.
struct ContactPair {
  ContactSide a, b;
  bool trigger = false;  // either side is a trigger: an overlap, not a solid contact
};

// The pairs of the last step, each list sorted by (a.collider, b.collider). A pair is in exactly
// one list per step: `begin` on the first step it touches, `persist` on every later step while it
// still touches, `end` on the first step it no longer does. Valid until the next step().
struct ContactEvents {
  std::vector<ContactPair> begin, persist, end;
};

struct RayHit {
  ColliderId collider;
  ObjectId object;
  uint64_t colliderUser = 0;
  uint64_t objectUser = 0;
  BodyKind kind = BodyKind::Static;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // unit, facing the ray's origin
  float distance = 0.0f;
};

struct RayOptions {
  bool skipTriggers = false;
};

struct WorldStats {
  uint32_t objects = 0;
  uint32_t colliders = 0;
  uint32_t pairs = 0;  // touching pairs after the last step
  // Thread CPU time spent inside Bullet's own step over the world's life, and time inside Bullet's
  // ray walks (with their shape tests), so that benchmarks can set the game's work beside the
  // library's. Both stay 0 unless setCostClock(true).
  double bulletSeconds = 0.0;
  double raySeconds = 0.0;
  // Time in Bullet's box refresh that the first ray after a step runs (the moved bodies' boxes and
  // the pairs they meet: what that step's successor would do first otherwise); 0 unless timed.
  double aabbSeconds = 0.0;
  uint64_t rays = 0;  // ray casts that reached Bullet, counted always
};

class PhysicsWorld {
 public:
  // Bad data (non-positive sizes or masses, NaN poses) is reported here and replaced by a safe
  // default. The default sink prints to stderr.
  using WarningSink = std::function<void(std::string_view)>;

  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void setWarningSink(WarningSink sink);
  // Times the step and the ray walks for stats() (a clock read around each: off by default).
  void setCostClock(bool on);
  // Removes everything: the world is as a new one (same steps, pairs and answers from here on), but
  // it keeps Bullet's contact pools, megabytes that a scene load would otherwise free and fault in
  // again. The warning sink stays.
  void clear();

  // --- objects -------------------------------------------------------------------------------
  // Creates an object with its colliders (ids in `colliders(id)`, in desc order). It takes part
  // from the next step on.
  ObjectId create(const ObjectDesc& desc);
  // Removes the object and its colliders at once. Its open pairs are dropped: no end is reported
  // for them (the engine delivers nothing to removed entities, and the survivor sees the other
  // side vanish rather than leave). Bodies that rested on it are woken.
  void remove(ObjectId id);
  bool valid(ObjectId id) const;

  ColliderId addCollider(ObjectId id, const ColliderDesc& desc);
  // Removes one collider; its open pairs are dropped like those of a removed object.
  void removeCollider(ColliderId id);
  bool valid(ColliderId id) const;
  std::span<const ColliderId> colliders(ObjectId id) const;
  ObjectId objectOf(ColliderId id) const;
  uint64_t user(ObjectId id) const;
  uint64_t user(ColliderId id) const;

  BodyKind kind(ObjectId id) const;
  // Switches between dynamic and kinematic at run time. The body comes out of the switch at rest
  // (zero velocities), as a transform-driven kinematic body has none of its own; set a velocity
  // afterwards to keep it moving. Asserts on a static object, which has no body to switch.
  void setKinematic(ObjectId id, bool kinematic);
  float mass(ObjectId id) const;
  void setMass(ObjectId id, float mass);
  void setRotationLocked(ObjectId id, bool locked);
  // Negative or non-finite values are reported and left unchanged.
  void setMaterial(ObjectId id, float friction, float restitution);

  // An inactive object takes no part in the world: no contacts, no ray hits, no motion. Disabling
  // drops its open pairs (no end events); enabling again reports fresh begins.
  void setEnabled(ObjectId id, bool enabled);
  bool enabled(ObjectId id) const;

  // Two objects set apart never touch each other (no contacts, no trigger overlaps, no push) until
  // let back; the engine sets a rider apart from what it rides on. Setting apart ends their open
  // pairs on the next step (end events); letting back reports begins where they still overlap.
  // Removing either object clears the relation.
  void setApart(ObjectId a, ObjectId b, bool apart);
  bool apart(ObjectId a, ObjectId b) const;

  // World scale of the object: resizes every collider and its offset. Contacts carry on.
  void setScale(ObjectId id, glm::vec3 scale);
  glm::vec3 scale(ObjectId id) const;

  // --- motion --------------------------------------------------------------------------------
  // Moves the object. A kinematic body's velocity for the next step is derived from this move,
  // which is how it pushes dynamic bodies; call it every step for a moving kinematic body.
  void setPose(ObjectId id, glm::vec3 position, glm::quat rotation);
  // Like setPose, but a kinematic body jumps there without gaining velocity.
  void teleport(ObjectId id, glm::vec3 position, glm::quat rotation);
  Pose pose(ObjectId id) const;

  // Velocities of dynamic bodies. Kinematic bodies report the velocity of their last move and
  // ignore sets; static objects read zero.
  void setLinearVelocity(ObjectId id, glm::vec3 v);
  glm::vec3 linearVelocity(ObjectId id) const;
  void setAngularVelocity(ObjectId id, glm::vec3 w);
  glm::vec3 angularVelocity(ObjectId id) const;

  // Continuous force on a dynamic body: forces accumulate until the next step, which changes the
  // velocity by (sum of forces) x kFixedStep / mass, and are then cleared. Ignored otherwise.
  void addForce(ObjectId id, glm::vec3 force);

  // --- stepping and queries ------------------------------------------------------------------
  // Exactly one fixed step of kFixedStep, then the contact lists of that step.
  void step();
  const ContactEvents& events() const;
  uint64_t stepCount() const;
  // Rises whenever what a ray cast could find changes (a step, a move, an object or collider
  // added, removed, reshaped, switched on or off); equal revisions give equal answers.
  uint64_t revision() const;

  // Closest collider along origin + t * direction, 0 <= t <= length. Colliders that contain the
  // origin are skipped, so a character's own ray does not hit itself. Nothing for a zero
  // direction or a non-positive length.
  std::optional<RayHit> rayCast(glm::vec3 origin, glm::vec3 direction, float length, RayOptions options = {}) const;

  WorldStats stats() const;

 private:
  struct Impl;
  struct Pools;
  std::unique_ptr<Pools> pools_;  // outlives every Impl that allocates from it
  std::unique_ptr<Impl> impl_;
};

}  // namespace bb::phys
