// The first trampoline: its arming timer, its contact and trigger handling for each tag and launcher
// state, the hand-over of a "Player" leaving the trigger volume, and the one-frame "Jump". Hooks are
// called directly with the entities a physics step would report.
#include <gtest/gtest.h>

#include "launch/DragAndShoot.h"
#include "launch/DrawTrajectory.h"
#include "launch/FirstTranbolines.h"
#include "tests/launch/LaunchScene.h"

using namespace bb;

namespace {

// A pad and a launch character are cloned into a bare scene and the pad's hooks are called by
// hand, so reports arrive in exactly the order a test writes them. Pad and launcher meet in the
// shared flags: Delay marks a launch under way and isShoot a spent shot, while the six spawn flags
// halt the spawn sequence. During a launch, frames count the pad's timer down until control is
// set, and a trigger report to the armed pad then clears Delay. Leaving the trigger instead turns
// a "Player" into "Player2" and takes its launcher away.
struct Trampoline : ::testing::Test {
  test::LaunchScene s;
  Entity* pad = nullptr;
  Entity* c = nullptr;
  void SetUp() override {
    pad = &s.clone("FirstTranbolin", layout::kPlayerFirstArea);
    c = &s.clone("PlayerChar0");
    // Delay is still false here, so this frame takes nothing from the pad's 0.6 s timer.
    s.frame(0.125);
  }
  FirstTranbolines& t() { return *pad->get<FirstTranbolines>(); }
  Collision contact(Entity& e) { return Collision{&e, e.get<Collider>(), e.get<RigidBody>()}; }
  bool jump(Entity& e) { return e.get<Animator>()->getBool("Jump"); }
};

TEST_F(Trampoline, ArmsAfterSixTenthsOfALaunchAndKeepsTheCountdownAcrossLaunches) {
  EXPECT_FALSE(t().control);
  s.frame(0.125);
  s.frame(0.125);
  EXPECT_FALSE(t().control) << "no launch under way: the timer stands";
  EXPECT_FLOAT_EQ(t().time, 0.6f);

  auto& launch = s.shared().DragAndShoot;
  launch.Delay = true;
  s.frame(0.125);
  s.frame(0.125);
  launch.Delay = false;  // a reset in the middle of the countdown
  s.frame(0.125);
  // Two of the three frames ran with Delay set: 0.6 - 2 * 0.125 = 0.35. The frame after the reset
  // neither counts nor reloads the timer.
  EXPECT_NEAR(t().time, 0.35f, 1e-6f);
  launch.Delay = true;
  s.frame(0.125);
  s.frame(0.125);
  // Four counted frames leave 0.1 s; the fifth takes the timer below zero and arms the pad.
  EXPECT_FALSE(t().control);
  s.frame(0.125);  // 0.625 s of launch in all
  EXPECT_TRUE(t().control);
  EXPECT_FLOAT_EQ(t().time, 0.6f) << "reloaded on arming";
  s.frame(0.125);
  EXPECT_TRUE(t().control) << "stays armed until a trigger report clears it";
}

TEST_F(Trampoline, ContactsActOnlyOnAPlayerDuringALaunch) {
  Entity& member = s.clone("PlayerChar1");
  Entity& enemy = s.clone("EnemyChar0");
  struct Case {
    bool Delay;
    Entity* who;
    const char* tag;
    bool acts;
  };
  const Case cases[] = {
      {true, c, "Player", true},      {false, c, "Player", false},
      {true, c, "Player2", false},    {true, &member, "PlayerFighter", false},
      {true, &enemy, "Enemy", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.tag) + (k.Delay ? " during a launch" : " while open"));
    // The handlers go by the tag and not by the entity: the same character acts as "Player" and is
    // ignored as "Player2".
    k.who->setTag(k.tag);
    auto& f = s.shared();
    f.DragAndShoot.Delay = k.Delay;

    // Resting on the pad: the launcher is re-armed and the indicator shows.
    f.DragAndShoot.isShoot = true;
    // The indicator starts opposite to what the contact should set, here off and before the
    // take-off on, so a match can't be left over from earlier.
    s.scene().findByName("CircularSimple")->get<Animator>()->setBool("Bar", false);
    t().onCollisionStay(contact(*k.who));
    EXPECT_EQ(f.DragAndShoot.isShoot, !k.acts);
    EXPECT_EQ(s.bar(), k.acts);

    // Taking off: the spawn sequence halts and the indicator goes off.
    f.CharacterSpawn.setAll(false);
    s.scene().findByName("CircularSimple")->get<Animator>()->setBool("Bar", true);
    t().onCollisionExit(contact(*k.who));
    // The helper is true only when all six flags equal the given value, so for a contact that must
    // not act this shows that none of them was raised.
    EXPECT_TRUE(s.allSpawnFlags(k.acts));
    EXPECT_EQ(s.bar(), !k.acts);
    EXPECT_EQ(f.DragAndShoot.Delay, k.Delay) << "contacts never open the launcher";
  }
}

TEST_F(Trampoline, TriggerReportsReopenOnlyWhenArmed) {
  struct Case {
    bool control;
    const char* tag;
    // expected
    bool opens;        // Delay cleared
    bool rearmsSpawn;  // the six spawn flags cleared
    bool staysArmed;
  };
  // An armed pad clears Delay for "Player" and "Player2" alike, but only "Player" also clears the
  // spawn flags, disarms the pad and reloads the timer. After a "Player2" the pad stays armed, so
  // its next report can open the launcher too.
  const Case cases[] = {
      {true, "Player", true, true, false},         {true, "Player2", true, false, true},
      {true, "PlayerFighter", false, false, true}, {true, "Enemy2", false, false, true},
      {false, "Player", false, false, false},      {false, "Player2", false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.tag) + (k.control ? " armed" : " unarmed"));
    auto& f = s.shared();
    f.DragAndShoot.Delay = true;
    f.DragAndShoot.isShoot = true;
    f.CharacterSpawn.setAll(true);
    t().control = k.control;
    // A value other than the full 0.6 shows whether the report reloaded the timer; no frame runs
    // in this test, so nothing else changes it.
    t().time = 0.2f;
    c->setTag(k.tag);
    t().onTriggerStay(*c);
    EXPECT_EQ(f.DragAndShoot.Delay, !k.opens);
    EXPECT_TRUE(s.allSpawnFlags(!k.rearmsSpawn));
    EXPECT_EQ(t().control, k.staysArmed);
    EXPECT_FLOAT_EQ(t().time, k.rearmsSpawn ? 0.6f : 0.2f);
    EXPECT_TRUE(f.DragAndShoot.isShoot) << "only the resting contact re-arms the launcher";
  }
}

TEST_F(Trampoline, APlayerLeavingTheTriggerBecomesTheFlyingCharacter) {
  t().onTriggerExit(*c);
  EXPECT_EQ(c->tag(), "Player2");
  EXPECT_TRUE(s.shared().RandomTranbolin.closedrag);
  EXPECT_TRUE(jump(*c));
  s.frame();
  EXPECT_FALSE(jump(*c)) << "Jump lasts until the end of the frame it was set in";
  EXPECT_EQ(c->get<DragAndShoot>(), nullptr);
  EXPECT_EQ(c->get<DrawTrajectory>(), nullptr);
  ASSERT_NE(c->get<RigidBody>(), nullptr) << "the body and its flight stay";
  EXPECT_FALSE(c->destroyPending());
  // The fixture's character is the only one with a preview here, so no other preview can take its
  // place in the shared reference.
  EXPECT_FALSE(s.shared().DrawTrajectory.Instance) << "the shared preview now reads empty";
}

TEST_F(Trampoline, AnyOtherColliderLeavingJumpsAndRaisesClosedragButKeepsItsRole) {
  Entity& member = s.clone("PlayerChar1");
  Entity& enemy = s.clone("EnemyChar0");
  Entity& flying = s.clone("PlayerChar0");
  // Retagged before it leaves, so it still has its launcher although it is no longer a "Player";
  // the last check depends on that.
  flying.setTag("Player2");
  Entity& prop = s.scene().create("Prop");  // no animator: only its jump does nothing
  for (Entity* e : {&member, &enemy, &flying, &prop}) {
    SCOPED_TRACE(e->tag());
    // Lowered for each entity, as the one before has raised it.
    s.shared().RandomTranbolin.closedrag = false;
    // Held as a copy, so a retag inside the hook could not change the value it is compared with.
    const std::string tag = e->tag();
    t().onTriggerExit(*e);
    EXPECT_TRUE(s.shared().RandomTranbolin.closedrag);
    EXPECT_EQ(e->tag(), tag);
    const bool animated = e->get<Animator>() != nullptr;
    if (animated) {
      EXPECT_TRUE(jump(*e));
    }
    s.frame();
    if (animated) {
      EXPECT_FALSE(jump(*e));
    }
  }
  EXPECT_NE(flying.get<DragAndShoot>(), nullptr) << "only a \"Player\" loses its launcher";
}

TEST_F(Trampoline, AJumpOfACharacterDestroyedInTheSameFrameEndsQuietly) {
  // The reference can still be asked after the frame has removed the character, when the plain
  // pointer must no longer be used.
  const EntityRef ref(c);
  t().onTriggerExit(*c);
  // The character goes after its jump was started and before the frame in which the jump ends, so
  // that ending finds nobody to act on.
  s.engine.destroy(c);
  s.frame();
  EXPECT_FALSE(ref);
  EXPECT_TRUE(s.shared().RandomTranbolin.closedrag);
}

TEST_F(Trampoline, AWeakLaunchReopensTheLauncherOnceArmed) {
  auto& f = s.shared();
  auto& launcher = *c->get<DragAndShoot>();
  launcher.speed = 1.0f;
  launcher.onPointerDown({{270, 500}});
  // A drag of 10 at speed 1 asks for a force of 10 up and 10 forward. Nothing steps physics, so
  // the hop is played by the two contact reports below.
  launcher.onPointerUp({{270, 490}});
  ASSERT_TRUE(f.DragAndShoot.Delay);
  t().onCollisionExit(contact(*c));  // a hop
  // The resting contact arms the shot again and shows the indicator, but leaves Delay set, so the
  // launcher ignores presses until the pad's timer has run out.
  t().onCollisionStay(contact(*c));  // back on the pad
  EXPECT_FALSE(f.DragAndShoot.isShoot);
  EXPECT_TRUE(s.bar());
  // Four frames make 0.5 s of the 0.6 needed, and the reports in between must neither open the
  // launcher nor disturb the countdown.
  for (int k = 0; k < 4; ++k) {
    s.frame(0.125);
    t().onTriggerStay(*c);
    EXPECT_TRUE(f.DragAndShoot.Delay) << "not armed yet at " << (k + 1) * 0.125 << " s";
  }
  s.frame(0.125);
  // The fifth frame, at 0.625 s, has just armed the pad; a report made before that frame would
  // still have been ignored.
  t().onTriggerStay(*c);
  EXPECT_FALSE(f.DragAndShoot.Delay);
  EXPECT_TRUE(s.allSpawnFlags(false));
  // The character never left the trigger, so it keeps its tag and its launcher and can be launched
  // again.
  EXPECT_EQ(c->tag(), "Player");
  EXPECT_NE(c->get<DragAndShoot>(), nullptr);
}

}  // namespace
