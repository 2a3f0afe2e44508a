#pragma once
// Rigid body and colliders of an entity, as the game sees them. The physics system (Bullet) keeps a
// body per RigidBody and a shape per Collider; game code only talks to these components.
//
// Contract:
// - addForce is continuous: over the next fixed step the velocity changes by force x step / mass, then
//   the force is gone.
// - A kinematic body follows its entity's transform (so a kinematic child rides on its parent); a
//   dynamic body writes its pose back to its entity after every step.
// - A collider belongs to the rigid body on its own entity or on the nearest ancestor that has one;
//   without one it is static. It is sized by its entity's world scale.
// - The physics system (platform/physics/PhysicsSystem.h) picks new components up at the next fixed
//   step and reads their fields then, and again whenever they change: fields may be set freely after
//   add(). An inactive entity's body and colliders take no part until it is active again.
// - Contact and trigger hooks go to the behaviours of the collider's entity and, when that is a child
//   of its body's entity, of the body's entity too; see Behaviour.h and PhysicsSystem.h.
#include <cstdint>

#include "platform/Component.h"
#include "platform/Math.h"

namespace bb {

class RigidBody;
class Collider;

// Implemented by the physics system: it creates bodies for new components on its own and is told
// when one goes away. `backend` and `backendId` on the components are its own, set while it holds a
// record of them; game code leaves them alone.
class PhysicsBackend {
 public:
  virtual ~PhysicsBackend() = default;
  virtual void detach(RigidBody& body) = 0;
  virtual void detach(Collider& collider) = 0;
};

class RigidBody final : public Component {
 public:
  explicit RigidBody(float mass = 1.0f, bool kinematic = false) : mass_(mass), kinematic_(kinematic) {}
  std::string typeName() const override { return "RigidBody"; }
  void onAttach() override;
  void onDetach() override;

  float mass() const { return mass_; }
  void setMass(float m);
  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool k);
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 w);
  // Continuous force, applied over the next fixed step.
  void addForce(Vec3 force);
  // Upright characters lock all rotation.
  bool freezeRotation() const { return freezeRotation_; }
  void setFreezeRotation(bool f);
  float friction = 0.6f;
  float restitution = 0.0f;

  // ---- for the physics system: setters only record; the system syncs before each step.
  bool velocityDirty = false;
  bool configDirty = true;
  Vec3 pendingForce() const { return pendingForce_; }
  void clearPendingForce() { pendingForce_ = Vec3(0.0f); }
  void cacheVelocity(Vec3 v, Vec3 w) {
    velocity_ = v;
    angular_ = w;
  }
  uint32_t backendId = 0;
  PhysicsBackend* backend = nullptr;

 private:
  friend class PhysicsSystem;
  float mass_;
  bool kinematic_;
  bool freezeRotation_ = false;
  Vec3 velocity_{0.0f};
  Vec3 angular_{0.0f};
  Vec3 pendingForce_{0.0f};
};

enum class ColliderShape { Box, Sphere, Capsule };

class Collider final : public Component {
 public:
  // size: box full extents; sphere: size.x is the radius; capsule: size.x radius, size.y total height
  // along local y.
  Collider(ColliderShape shape, Vec3 size, Vec3 center = Vec3(0.0f), bool trigger = false)
      : shape(shape), size(size), center(center), isTrigger(trigger) {}
  static Collider* boxOn(class Entity& e, Vec3 size, Vec3 center = Vec3(0.0f), bool trigger = false);
  std::string typeName() const override { return "Collider"; }
  void onAttach() override;
  void onDetach() override;
  // The rigid body this collider moves with (own entity or nearest ancestor), or nullptr (static).
  RigidBody* attachedRigidbody() const;

  ColliderShape shape;
  Vec3 size;
  Vec3 center;
  bool isTrigger;
  // Marks static geometry that the navigation mesh is built from.
  bool walkable = false;

  bool configDirty = true;
  uint32_t backendId = 0;
  PhysicsBackend* backend = nullptr;
};

struct RaycastHit {
  Collider* collider = nullptr;
  Entity* entity = nullptr;      // the collider's entity
  Entity* bodyEntity = nullptr;  // the entity of its rigid body, or the collider's entity without one
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
  explicit operator bool() const { return collider != nullptr; }
};

class Engine;
// Closest collider along the ray, up to `length`; triggers included. A ray that starts inside a
// collider does not hit that collider.
RaycastHit raycast(Engine& engine, Vec3 origin, Vec3 direction, float length);

}  // namespace bb
