#pragma once
// The fighter family: a character in the ring that seeks the closest opponent, walks to it, faces it,
// punches when it stands right in front, recoils every 2 s of contact with opponents, and, while its
// side holds the ring alone, dances and schedules one bar step about every half second.
//
// PLAYERAI (the player's side) and Enemy (the computer's side) are this one implementation; each binds
// what differs through a FighterProfile and a few accessors: its death-effect resource, its opponents'
// class and tag, its animation event names, its side's shared flags and bar request, whether it drives
// the fireworks flag and whether the end of a contact ends its punch.
//
// The forward ray is cast after the turn, once per character and fixed step: its sibling fighter
// behaviours and the frames before the next step ask the same question of the same world.
//
// The opponent search gives exactly the answer of a scan over the opponents in collection order with
// a strict "closer than the best so far" test, but through a grid of the opponents' positions that is
// rebuilt once per frame and side (ring/ClosestGrid.h), so a ring of thousands stays linear per frame.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "flow/GameBehaviour.h"
#include "platform/NavAgent.h"
#include "platform/RigidBody.h"

namespace bb {

class Animator;
struct CharacterParams;
struct FighterSearch;

// What the latest forward ray cast hit, held as handles so that it reads empty once destroyed.
struct FighterHit {
  Ref<Collider> collider;
  EntityRef entity;      // the collider's entity
  EntityRef bodyEntity;  // the entity of the collider's rigid body, or the collider's own entity
  bool any = false;      // the ray hit something
};

struct FighterProfile {
  const char* owner;          // class name
  const char* deathResource;  // template cloned where a defeated opponent stood
  const char* opponentTag;    // tag that the ray, the punch and the recoil look for
  const char* upperCutEvent;  // animation event that resolves the punch
  const char* animEndEvent;   // animation event that ends it
  bool drivesFireworks;       // writes barboolhavaifısek of RingBar
  bool contactEndStopsPunch;  // the end of any contact sets "UpperCut" false
};

class Fighter : public GameBehaviour {
 public:
  // The same for both sides, so that only the crowds and the launches decide a fight.
  static constexpr float kAgentSpeed = 8.0f;  // half the ring in a second: a landed crowd fights at once
  // The agent walks to where its target stood until the target has moved this share of the distance
  // between them away from that spot: near enough to walk the same way, while the fighter still turns
  // to face the target itself every frame.
  static constexpr float kAimSlack = 0.1f;
  // A fighter grown past its normal size (a BIG board) survives one blow: the blow shrinks it just
  // under the limit, and the next one fells it.
  static constexpr float kScaleLimit = 1.0f;
  static constexpr float kShrunkScale = 0.95f;
  // Two fighters locked in contact are shoved apart every two seconds (6.25 m/s back on a character's
  // mass of 8), so a clinch never stalls the ring.
  static constexpr float kRecoilForce = 2500.0f;
  static constexpr float kRecoilCountdown = 2.0f;
  // A side alone in the ring moves its bar twice a second: the end comes quickly, yet the other side
  // still has time to land a crowd and turn it.
  static constexpr double kBarStepWait = 0.5;

  // Per-instance fields (construction defaults; fighters are attached at run time).
  const Template* deathparti = nullptr;  // replaced every frame by the side's death-effect resource
  Ref<NavAgent> nMesh;                   // the entity's first agent, fetched again every frame
  float distance = 3.0f;                 // forward ray length
  float time = kRecoilCountdown;         // contact time left before the next recoil

  // Every frame: refresh deathparti, search and steer, then schedule a bar step while alone.
  void onUpdate() override;
  // The target search and steering; ends early when the entity has no navigation agent.
  void FindClosestEnemy();
  // One bar step for this side after 0.5 s; marks the side's step as pending meanwhile. A wait that
  // dies before it delivers (its fighter removed, the scene reloaded) releases the pending mark.
  Routine DelayBar();
  // The punch lands: resolved against the latest ray cast (bound to the side's event name).
  void resolveUpperCut();
  // The punch is over: "UpperCut" false.
  void endUpperCut();
  // Recoil: counts down contact time with opponents and pushes back once it has run out.
  void onCollisionStay(const Collision& c) override;
  void onCollisionExit(const Collision& c) override;

  const FighterProfile& profile() const { return profile_; }
  virtual const FighterHit& latestHit() const = 0;

  // The search reuses one grid per side and frame. Code that moves fighters and searches again
  // within the same frame (tests calling hooks directly) calls this in between.
  static void refreshSearch(Engine& engine);

 protected:
  explicit Fighter(const FighterProfile& profile);
  virtual FighterShared& sideFlags() = 0;
  virtual bool& barRequest() = 0;
  virtual FighterHit& hitField() = 0;
  // This side's opponents, active only, in collection order, into `out` (cleared first); `slot` 0
  // for PLAYERAI, 1 for Enemy.
  virtual void collectOpponents(std::vector<Fighter*>& out) const = 0;
  virtual int opponentSlot() const = 0;
  // The side's two animation events, answered without binding (a ring makes fighters by the thousand).
  std::span<const std::string_view> ownOperations() const override { return operations_; }
  void runOwnOperation(size_t index) override;

 private:
  void setParam(uint32_t CharacterParams::*param, bool v) const;
  // The closest opponent in collection order, or nullptr.
  Fighter* closestOpponent(size_t& count);
  // lookRotation(dir, up) for this frame's answer (closestOpponent ran first).
  Quat facing(Vec3 dir);
  // What the ray from `from` along `along` (distance long) hits, cast at most once per fixed step
  // for the character.
  const FighterHit& forwardRay(Vec3 from, Vec3 along);

  // The run's search state (ring/Fighter.cpp), fetched once.
  FighterSearch& searchState();

  FighterProfile profile_;
  FighterSearch* search_ = nullptr;
  std::array<std::string_view, 2> operations_;  // upperCutEvent, animEndEvent
  // The entity's own components, read every frame (and by every hook); setParam() is const.
  mutable CachedComponent<Animator> animator_;
  CachedComponent<NavAgent> agent_;
  CachedComponent<RigidBody> body_;
};

}  // namespace bb
