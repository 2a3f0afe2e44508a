// Character templates of both sides and the two first trampolines.
//
// A character is one rigid body with a capsule collider on its root (the capsule's centre), an
// animator with the parameters the behaviours set, and a humanoid bone hierarchy of child entities
// whose names give the hand-fire paths the power-up boards look for. The bones carry simple meshes
// (head, torso, limbs) for the windowed client; the fires start inactive. Launch characters are
// dynamic; crowd members and doubling clones are kinematic so that they ride on the character they
// are attached to, until the ring makes them dynamic.
#include <string>
#include <string_view>

#include "content/Animation.h"
#include "content/CharacterTuning.h"
#include "content/Ladder.h"
#include "content/Skeleton.h"
#include "course/RestFallOut.h"
#include "launch/DragAndShoot.h"
#include "launch/DrawTrajectory.h"
#include "launch/FirstTranbolines.h"
#include "platform/Animator.h"
#include "platform/Effects.h"
#include "platform/RigidBody.h"
#include "platform/RunState.h"
#include "platform/Template.h"
#include "ring/BossHealth.h"
#include "ring/StrandedFighter.h"

namespace bb {

// Shared with the other content files (declare where used).
void buildHumanoid(Entity& root, bool enemy);
void buildLaunchCharacter(Entity& root, bool enemy);
void buildCrowdMember(Entity& root, bool enemy);

namespace {

struct Look {
  Vec4 body;
  Vec4 limb;
};

Look lookOf(bool enemy) {
  return enemy ? Look{tuning::kEnemyBody, tuning::kEnemyLimb} : Look{tuning::kPlayerBody, tuning::kPlayerLimb};
}

Entity& node(Entity& parent, const std::string& name, Vec3 local) {
  Entity& b = parent.scene().create(name, &parent);
  b.setLocalPosition(local);
  return b;
}

// A humanoid bone; `side` names a limb's side, empty on the spine.
Entity& bone(Entity& parent, std::string_view name, std::string_view side, Vec3 local) {
  return node(parent, skeleton::boneName(name, side), local);
}

// One arm from the shoulder down; side -1 is the character's left (-x while it faces +z, seen from behind).
void buildArm(Entity& spine2, float side, const Look& look) {
  const std::string_view s = side < 0.0f ? skeleton::kLeft : skeleton::kRight;
  Entity& shoulder = bone(spine2, skeleton::kShoulder, s, {0.1f * side, 0.03f, 0.0f});
  Entity& arm = bone(shoulder, skeleton::kArm, s, {0.13f * side, 0.0f, 0.0f});
  arm.add<MeshVisual>(MeshKind::Capsule, look.limb, Vec3(0.13f, 0.15f, 0.13f), Vec3(0.0f, -0.135f, 0.0f));
  Entity& fore = bone(arm, skeleton::kForeArm, s, {0.0f, -0.27f, 0.0f});
  fore.add<MeshVisual>(MeshKind::Capsule, look.limb, Vec3(0.12f, 0.14f, 0.12f), Vec3(0.0f, -0.125f, 0.0f));
  Entity& hand = bone(fore, skeleton::kHand, s, {0.0f, -0.25f, 0.0f});
  hand.add<MeshVisual>(MeshKind::Sphere, tuning::kSkin, Vec3(0.13f));
  Entity& fire = node(hand, std::string(s) + "Fire", {0.0f, -0.06f, 0.0f});
  fire.add<ParticleEffect>("fire", tuning::kHandFire, true);
  fire.setActive(false);  // a power-up board switches it on
}

void buildLeg(Entity& hips, float side, const Look& look) {
  const std::string_view s = side < 0.0f ? skeleton::kLeft : skeleton::kRight;
  Entity& up = bone(hips, skeleton::kUpLeg, s, {0.12f * side, -0.07f, 0.0f});
  up.add<MeshVisual>(MeshKind::Capsule, look.body, Vec3(0.18f, 0.21f, 0.18f), Vec3(0.0f, -0.21f, 0.0f));
  Entity& leg = bone(up, skeleton::kLeg, s, {0.0f, -0.42f, 0.0f});
  leg.add<MeshVisual>(MeshKind::Capsule, look.limb, Vec3(0.15f, 0.2f, 0.15f), Vec3(0.0f, -0.2f, 0.0f));
  Entity& foot = bone(leg, skeleton::kFoot, s, {0.0f, -0.4f, 0.0f});
  foot.add<MeshVisual>(MeshKind::Box, look.body, Vec3(0.14f, 0.1f, 0.26f), Vec3(0.0f, -0.01f, 0.05f));
}

Animator& addCharacterAnimator(Entity& root, bool enemy) {
  auto& a = root.add<Animator>(characterController(enemy));
  for (const char* p : {"Jump", "JumpEnd", "Walk", "Dance", "UpperCut"}) {
    a.addBool(p);
  }
  a.addFloat("Speed", tuning::kAnimatorSpeed);
  return a;
}

void addCharacterBody(Entity& root, bool kinematic, float mass = tuning::kCharacterMass) {
  auto& rb = root.add<RigidBody>(mass, kinematic);
  rb.setFreezeRotation(true);
  rb.friction = tuning::kCharacterFriction;
  root.add<Collider>(ColliderShape::Capsule, Vec3(tuning::kCharacterRadius, tuning::kCharacterHeight, 0.0f));
  // Every character becomes a fighter in the ring; one knocked where nobody reaches it falls out.
  auto& stranded = root.add<StrandedFighter>();
  stranded.ringHalf = layout::kRingHalf;
  stranded.ringTop = layout::kRingTop;
  stranded.strandedSeconds = tuning::kStrandedSeconds;
}

// One side's six templates: 0 the launch character, 1..5 the crowd members.
void registerSide(Engine& e, bool enemy) {
  const char* prefix = enemy ? "EnemyChar" : "PlayerChar";
  for (int n = 0; n < 6; ++n) {
    const bool launcher = n == 0;
    addTemplate(e, Template{prefix + std::to_string(n), [enemy, launcher](Entity& root) {
                              if (launcher) {
                                buildLaunchCharacter(root, enemy);
                              } else {
                                buildCrowdMember(root, enemy);
                              }
                            }});
  }
}

// The first trampoline's solid pad and the trigger volume around it and a character standing on it,
// the pad moved by `shift` from the launch spot (which stands over the root).
void buildTrampoline(Entity& root, Vec4 pad, Vec3 shift) {
  using namespace tuning;
  root.add<Collider>(ColliderShape::Box, kTrampolineSize, kTrampolineCenter + shift);
  root.add<Collider>(ColliderShape::Box, kTrampolineTriggerSize, kTrampolineTriggerCenter + shift, true);
  root.add<MeshVisual>(MeshKind::Box, kTrampolineBase, kTrampolineSize, kTrampolineCenter + shift);
  root.add<MeshVisual>(MeshKind::Cylinder, pad, Vec3(kTrampolineSize.x * 0.85f, 0.06f, kTrampolineSize.z * 0.85f),
                       Vec3(0.0f, kTrampolineTop + 0.03f, 0.0f) + shift);
}

}  // namespace

// The bone hierarchy with its meshes and hand fires under a character's root (the capsule's centre).
void buildHumanoid(Entity& root, bool enemy) {
  const Look look = lookOf(enemy);
  Entity& hips = bone(root, skeleton::kHips, {}, {0.0f, 0.05f, 0.0f});
  Entity& spine = bone(hips, skeleton::kSpine, {}, {0.0f, 0.1f, 0.0f});
  Entity& spine1 = bone(spine, skeleton::kSpine1, {}, {0.0f, 0.15f, 0.0f});
  spine1.add<MeshVisual>(MeshKind::Capsule, look.body, Vec3(0.48f, 0.25f, 0.34f), Vec3(0.0f, -0.03f, 0.0f));
  Entity& spine2 = bone(spine1, skeleton::kSpine2, {}, {0.0f, 0.15f, 0.0f});
  Entity& neck = bone(spine2, skeleton::kNeck, {}, {0.0f, 0.15f, 0.0f});
  Entity& head = bone(neck, skeleton::kHead, {}, {0.0f, 0.1f, 0.0f});
  head.add<MeshVisual>(MeshKind::Sphere, tuning::kSkin, Vec3(0.36f), Vec3(0.0f, 0.02f, 0.0f));
  // The side told by shape as well as colour: a white headband on the player's characters, a dark
  // crest over the head on the enemy's.
  if (enemy) {
    head.add<MeshVisual>(MeshKind::Box, tuning::kEnemyMark, tuning::kEnemyMarkSize, tuning::kEnemyMarkAt);
  } else {
    head.add<MeshVisual>(MeshKind::Cylinder, tuning::kPlayerMark, tuning::kPlayerMarkSize, tuning::kPlayerMarkAt);
  }
  for (const float side : {1.0f, -1.0f}) {
    // Eyes on the face, so the windowed client shows where the character looks.
    head.add<MeshVisual>(MeshKind::Sphere, tuning::kEyeWhite, Vec3(0.07f), Vec3(0.07f * side, 0.05f, 0.16f));
    buildArm(spine2, side, look);
    buildLeg(hips, side, look);
  }
}

void buildLaunchCharacter(Entity& root, bool enemy) {
  root.setTag(enemy ? "Enemy" : "Player");
  addCharacterBody(root, false);
  addCharacterAnimator(root, enemy);
  buildHumanoid(root, enemy);
  if (enemy) {
    return;  // the enemy is launched by its AI, not by the pointer
  }
  const float multiplier = tuning::launchSpeed();
  auto& launcher = root.add<DragAndShoot>();
  launcher.speed = multiplier;
  launcher.forceMultiplier = multiplier;
  auto& line = root.add<LineRenderer>();
  line.color = tuning::kArcColour;
  line.width = tuning::kArcWidth;
  auto& arc = root.add<DrawTrajectory>();
  arc._lineRenderer = &line;
  arc._lineSegmentCount = tuning::kArcSegments;
  auto& rest = root.add<RestFallOut>();
  rest.restSpeed = tuning::kRestSpeed;
  rest.restSeconds = tuning::kRestSeconds;
}

// Crowd members and doubling clones: fighters-to-be that ride on the launched character.
void buildCrowdMember(Entity& root, bool enemy) {
  root.setTag(enemy ? "EnemyFighter" : "PlayerFighter");
  addCharacterBody(root, true);
  addCharacterAnimator(root, enemy);
  buildHumanoid(root, enemy);
}

// The boss: an enemy character that falls into the ring on its own, heavy enough that its recoil
// and the crowd's barely move it, crowned so it reads as the boss whatever its size. BossArrival
// gives it its size and its hits.
void buildBoss(Entity& root) {
  root.setTag("EnemyFighter");
  addCharacterBody(root, false, tuning::kBossMass);
  addCharacterAnimator(root, true);
  buildHumanoid(root, true);
  root.add<BossHealth>();
  const std::string path = skeleton::boneName(skeleton::kHips) + "/" + skeleton::boneName(skeleton::kSpine) + "/" +
                           skeleton::boneName(skeleton::kSpine1) + "/" + skeleton::boneName(skeleton::kSpine2) + "/" +
                           skeleton::boneName(skeleton::kNeck) + "/" + skeleton::boneName(skeleton::kHead);
  if (Entity* head = root.find(path)) {
    head->add<MeshVisual>(MeshKind::Cylinder, tuning::kBossCrown, tuning::kBossCrownSize, tuning::kBossCrownOffset);
  }
}

void registerCharacterTemplates(Engine& e) {
  addTemplate(e, Template{"EnemyBoss", buildBoss});
  registerSide(e, false);
  registerSide(e, true);
  addTemplate(e, Template{"PlayerChar2x", [](Entity& root) { buildCrowdMember(root, false); }});
  // The pads take the colours of the level being played.
  addTemplate(e, Template{"FirstTranbolin", [&e](Entity& root) {
                            buildTrampoline(root, stateOf<CurrentLevel>(e).recipe.theme.playerPad,
                                            tuning::kPlayerPadShift);
                            root.add<FirstTranbolines>();
                          }});
  // The enemy's crowd leaves without it: the trampoline's hand-over answers to the player's tags only,
  // and its `closedrag` would raise the player's hint for every enemy launch.
  addTemplate(e, Template{"EnemyFirstTranbolin", [&e](Entity& root) {
                            buildTrampoline(root, stateOf<CurrentLevel>(e).recipe.theme.enemyPad, Vec3(0.0f));
                          }});
}

}  // namespace bb
