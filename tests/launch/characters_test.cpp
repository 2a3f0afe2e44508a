// The character and first-trampoline templates: what every behaviour that touches a character relies
// on (tags, bodies, animator parameters, the hand-fire paths under the character and under a crowd
// member attached to it), and the launcher's tuning.
#include <gtest/gtest.h>

#include <string>

#include "content/CharacterTuning.h"
#include "launch/DragAndShoot.h"
#include "launch/DrawTrajectory.h"
#include "launch/FirstTranbolines.h"
#include "platform/Effects.h"
#include "tests/launch/LaunchScene.h"

using namespace bb;

namespace {

// The templates are cloned into a bare scene and the copies are inspected as built: no frame is
// stepped, so bodies stay where they were put. One test compares characters of both sides with a
// table, one follows the fire paths through a crowd member attached to a leader, and one compares
// the pad's two colliders with the height at which the launch character stands. The fire paths are
// relative to a character's root, one child name per segment, so renaming or moving a bone breaks
// the lookup.
const char* kLeftFire =
    "mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:LeftShoulder/mixamorig:LeftArm/"
    "mixamorig:LeftForeArm/mixamorig:LeftHand/LeftFire";
const char* kRightFire =
    "mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:RightShoulder/mixamorig:RightArm/"
    "mixamorig:RightForeArm/mixamorig:RightHand/RightFire";

TEST(CharacterTemplates, EachCarriesTheRoleItsSpawnerAndTheRingExpect) {
  test::LaunchScene s;
  struct Case {
    const char* name;
    const char* tag;
    bool kinematic;
    bool launcher;  // DragAndShoot + DrawTrajectory
    Vec4 colour;
  };
  // The two "Char0" rows are the bodies that forces can move; the crowd members are kinematic.
  // "EnemyChar0" is dynamic and still has no launcher, so neither property may be derived from the
  // other.
  const Case cases[] = {
      {"PlayerChar0", "Player", false, true, tuning::kPlayerBody},
      {"PlayerChar1", "PlayerFighter", true, false, tuning::kPlayerBody},
      {"PlayerChar5", "PlayerFighter", true, false, tuning::kPlayerBody},
      {"PlayerChar2x", "PlayerFighter", true, false, tuning::kPlayerBody},
      {"EnemyChar0", "Enemy", false, false, tuning::kEnemyBody},
      {"EnemyChar3", "EnemyFighter", true, false, tuning::kEnemyBody},
      {"EnemyChar5", "EnemyFighter", true, false, tuning::kEnemyBody},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Entity& e = s.clone(k.name);
    EXPECT_EQ(e.tag(), k.tag);
    auto* rb = e.get<RigidBody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->isKinematic(), k.kinematic);
    EXPECT_TRUE(rb->freezeRotation());
    EXPECT_FLOAT_EQ(rb->mass(), tuning::kCharacterMass);
    auto* col = e.get<Collider>();
    ASSERT_NE(col, nullptr);
    EXPECT_EQ(col->shape, ColliderShape::Capsule);
    EXPECT_FALSE(col->isTrigger);

    auto* a = e.get<Animator>();
    ASSERT_NE(a, nullptr);
    for (const char* p : {"Jump", "JumpEnd", "Walk", "Dance", "UpperCut"}) {
      // Written as true before it is read, because a false could also mean that the parameter was
      // never set.
      a->setBool(p, true);
      EXPECT_TRUE(a->getBool(p)) << p << " is a bool parameter";
    }
    a->setFloat("Speed", 5.0f);
    EXPECT_FLOAT_EQ(a->getFloat("Speed"), 5.0f);

    for (const char* path : {kLeftFire, kRightFire}) {
      // The lookup has to reach an entity that is switched off, since the fires start inactive.
      Entity* fire = e.find(path);
      ASSERT_NE(fire, nullptr) << path;
      EXPECT_FALSE(fire->activeSelf()) << "fires start off";
      auto* fx = fire->get<ParticleEffect>();
      ASSERT_NE(fx, nullptr);
      EXPECT_EQ(fx->kind, "fire");
    }
    bool coloured = false;
    // One mesh in the side's colour is enough; the other parts of the body may have colours of
    // their own.
    for (auto* m : e.getInChildren<MeshVisual>(true)) {
      coloured |= m->color == k.colour;
    }
    EXPECT_TRUE(coloured) << "the side shows in the body's colour";

    // Compared in both directions: a character outside the launcher role must lack both
    // components, not merely leave them idle.
    EXPECT_EQ(e.get<DragAndShoot>() != nullptr, k.launcher);
    EXPECT_EQ(e.get<DrawTrajectory>() != nullptr, k.launcher);
    if (k.launcher) {
      // The preview must refer to the line of its own clone. A reference still pointing at the
      // template or at another copy would draw the arc in the wrong place.
      EXPECT_EQ(e.get<DrawTrajectory>()->_lineRenderer.get(), e.get<LineRenderer>());
      EXPECT_GT(e.get<DragAndShoot>()->speed, 0.0f);
      // The release scales the drag by speed and the preview scales it by forceMultiplier. With 3
      // and 2, a drag of 80 would push with 240 but draw the arc for 160.
      EXPECT_EQ(e.get<DragAndShoot>()->speed, e.get<DragAndShoot>()->forceMultiplier) << "the arc shows the flight";
    }
  }
}

TEST(CharacterTemplates, AnAttachedCrowdMembersFiresAreFoundThroughItsName) {
  test::LaunchScene s;
  Entity& lead = s.clone("PlayerChar0");
  Entity& member = s.clone("PlayerChar1", layout::kPlayerLaunchSpot + Vec3(1, 0, 0));
  // The new name becomes the first segment of the path, so the lookup below depends on this rename
  // and not on the template's name.
  member.setName("Char1");
  member.setParent(&lead);
  for (const char* path : {kLeftFire, kRightFire}) {
    EXPECT_NE(lead.find(std::string("Char1/") + path), nullptr);
  }
  EXPECT_EQ(member.position(), layout::kPlayerLaunchSpot + Vec3(1, 0, 0)) << "attaching keeps the world position";
}

TEST(TrampolineTemplates, SolidPadUnderTheLaunchSpotInsideATriggerSlab) {
  test::LaunchScene s;
  for (const char* name : {"FirstTranbolin", "EnemyFirstTranbolin"}) {
    SCOPED_TRACE(name);
    Entity& pad = s.clone(name, layout::kPlayerFirstArea);
    // The enemy's pad has the same colliders but not the behaviour, so it takes no part in
    // reopening the launcher.
    EXPECT_EQ(pad.get<FirstTranbolines>() != nullptr, std::string(name) == "FirstTranbolin");
    EXPECT_EQ(pad.get<RigidBody>(), nullptr) << "static";
    const Collider *solid = nullptr, *trigger = nullptr;
    // The conditional picks the pointer to assign, so the colliders may come in either order. With
    // two of one kind the later one would win, and a missing kind leaves a null for the assertion
    // to catch.
    for (auto* c : pad.getAll<Collider>()) {
      (c->isTrigger ? trigger : solid) = c;
    }
    ASSERT_TRUE(solid && trigger);
    // The character stands on the pad's top, its feet inside the trigger, and the trigger's top stays
    // under the character's centre, where a press aims (presses stop at triggers too).
    const float top = solid->center.y + solid->size.y * 0.5f;
    // Collider centres are local to the pad, so the launch spot is brought into the pad's frame
    // before heights are compared.
    const float centre = layout::kPlayerLaunchSpot.y - layout::kPlayerFirstArea.y;
    const float feet = centre - tuning::kCharacterHeight * 0.5f;
    // The two checks together allow a gap of up to 0.1 under the feet but no overlap, which would
    // start the character inside the solid pad.
    EXPECT_NEAR(top, feet, 0.1f);
    EXPECT_LE(top, feet);
    // The slab must stick out beyond the pad on both sides of all three axes, the underside
    // included.
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_LT(trigger->center[axis] - trigger->size[axis] * 0.5f, solid->center[axis] - solid->size[axis] * 0.5f)
          << axis;
      EXPECT_GT(trigger->center[axis] + trigger->size[axis] * 0.5f, solid->center[axis] + solid->size[axis] * 0.5f)
          << axis;
    }
    const float triggerTop = trigger->center.y + trigger->size.y * 0.5f;
    EXPECT_GT(triggerTop, feet);
    // The trigger has to end more than a capsule radius below the centre, a stricter limit than
    // just staying under the aimed point.
    EXPECT_LT(triggerTop, centre - tuning::kCharacterRadius);
  }
}

}  // namespace
