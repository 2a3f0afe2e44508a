// What the ring's floor does with what lands on it: the four arrival checks in order, with their tag
// changes, detaching, arming and the closing of the player's launch cycle; and the landing of death
// effects (splashes) and of everything else (the end of the jump).
#include <gtest/gtest.h>

#include <cstring>

#include "flow/Outcome.h"
#include "ring/RingScript.h"
#include "ring/SelfDestruct.h"
#include "tests/ring/Arena.h"

using namespace bb;
using bb::test::Arena;

namespace {

// Calls the ring component's collision handlers directly with hand-built contacts, so one call
// stands for one contact and its effects can be checked at once. SetUp gives the floor its
// component, templates and button before running the first frame. Flags in the arena's shared
// state are then put in their open position, and two helpers tell whether a contact closed the
// launch cycle or left it alone. One test walks a table of arrivals through the enter handler; the
// others cover repeated contacts, landing counts, death effects and the end of a jump.
struct RingScriptTest : ::testing::Test {
  Arena arena;
  RingScript* ring = nullptr;
  Entity* button = nullptr;
  void SetUp() override {
    Entity& floor = arena.engine.create("Ring");
    floor.add<Collider>(ColliderShape::Box, Vec3(16.0f, 1.0f, 16.0f), Vec3(0.0f, 0.5f, 0.0f));
    ring = &floor.add<RingScript>();
    ring->bluesplash = arena.engine.findTemplate("bluesplash");
    ring->redsplash = arena.engine.findTemplate("redsplash");
    button = &arena.engine.create("ClickCloseBtn");
    ring->ClickCloseBtn = button;
    arena.shared().RingScript.GameOver = true;  // a ring's start clears it
    // This frame runs the ring's start, so the flag raised just before has to be down again by the
    // time a test body begins.
    arena.frame();
  }
  void enter(Entity& e) { ring->onCollisionEnter(Collision{&e, e.get<Collider>(), e.get<RigidBody>()}); }
  void stay(Entity& e) { ring->onCollisionStay(Collision{&e, e.get<Collider>(), e.get<RigidBody>()}); }
  // Every value here is the opposite of what launchCycleClosed expects, so a flag the ring forgets
  // to reset shows up. The button is not handled here: a caller that reuses the arena has to
  // activate it itself.
  void openLaunchCycleFlags() {
    SharedState& s = arena.shared();
    s.CharacterSpawn.i = 3;
    s.CharacterSpawn.setAll(true);
    s.DragAndShoot.Delay = true;
    s.DragAndShoot.isShoot = true;
    s.RandomTranbolin.closedrag = true;
    s.MenuManager.StartGameBool = false;
  }
  bool launchCycleClosed() {
    SharedState& s = arena.shared();
    const auto& c = s.CharacterSpawn;
    return c.i == 0 && !c.Char1Bool && !c.Char2Bool && !c.Char3Bool && !c.Char4Bool && !c.Char5Bool && !c.Char6Bool &&
           !s.DragAndShoot.Delay && !s.DragAndShoot.isShoot && !s.RandomTranbolin.closedrag && !button->activeSelf() &&
           s.MenuManager.StartGameBool;
  }
  // This is not the negation of launchCycleClosed: a half-closed cycle fails both. Char6Bool
  // stands in for the six flags that setAll raised together.
  bool launchCycleUntouched() {
    SharedState& s = arena.shared();
    return s.CharacterSpawn.i == 3 && s.CharacterSpawn.Char6Bool && s.DragAndShoot.Delay && s.DragAndShoot.isShoot &&
           s.RandomTranbolin.closedrag && button->activeSelf() && !s.MenuManager.StartGameBool;
  }
};

TEST_F(RingScriptTest, StartClearsGameOver) { EXPECT_FALSE(arena.shared().RingScript.GameOver); }

// One row holds the tag and win flag going in, then the state expected after a single enter call.
// The component counts are for the arriving character alone; its riders are checked separately.
struct ArrivalCase {
  const char* tag;
  bool gameOver;
  const char* tagAfter;
  bool keepsParent;
  size_t players, enemies, agents;
  bool active;
  bool closesLaunchCycle;
  bool bodiesDynamic;  // its own and its active descendants' bodies
};

// The rows show how the checks chain. "Enemy2" is retagged "EnemyFighter" and then matches that
// check too, so it is armed twice (2 Enemy, 2 NavAgent) and detached, while one arriving as
// "EnemyFighter" is armed once. "Player2" becomes "PlayerFighter" but is armed once and keeps its
// parent, so the "PlayerFighter" check must not run after it. The win flag changes only the enemy
// rows, whose character ends up inactive.
const ArrivalCase kArrivals[] = {
    {"PlayerFighter", false, "PlayerFighter", false, 1, 0, 1, true, false, false},
    {"Player2", false, "PlayerFighter", true, 1, 0, 1, true, true, true},
    {"Player2", true, "PlayerFighter", true, 1, 0, 1, true, true, true},
    {"Enemy2", false, "EnemyFighter", false, 0, 2, 2, true, false, true},
    {"Enemy2", true, "EnemyFighter", false, 0, 2, 2, false, false, true},
    {"EnemyFighter", false, "EnemyFighter", false, 0, 1, 1, true, false, false},
    {"EnemyFighter", true, "EnemyFighter", false, 0, 1, 1, false, false, false},
    {"Player", false, "Player", true, 0, 0, 0, true, false, false},
    {"Enemy", false, "Enemy", true, 0, 0, 0, true, false, false},
    {"Untagged", false, "Untagged", true, 0, 0, 0, true, false, false},
};

TEST_F(RingScriptTest, ArrivalChecksRunInOrderOnTheTagEachLeaves) {
  for (const ArrivalCase& c : kArrivals) {
    SCOPED_TRACE(std::string(c.tag) + (c.gameOver ? " after the win" : ""));
    arena.shared().RingScript.GameOver = c.gameOver;
    openLaunchCycleFlags();
    // A "Player2" row leaves the button inactive, so it is switched on again for each row.
    button->setActive(true);

    // A carrier (as the launched character carries its crowd), the arriving character, and under it one
    // active and one inactive rider; every body kinematic to begin with.
    Entity& carrier = arena.engine.create("Carrier");
    // The offset, turn and scale make local values differ from world values; under a carrier at
    // the origin with unit scale, a detach that kept the local ones would go unnoticed.
    carrier.setPosition({2.0f, 3.0f, -1.0f});
    carrier.setEulerAngles({0.0f, 90.0f, 0.0f});
    carrier.setLocalScale(Vec3(1.3f));
    Entity& e = arena.character(false, {2.5f, 3.0f, -1.0f});
    e.setTag(c.tag);
    e.setParent(&carrier);
    Entity& rider = arena.character(false, {2.5f, 4.0f, -1.0f}, Vec3(0, 0, 1), "Char1");
    rider.setParent(&e);
    Entity& sleeper = arena.character(false, {2.5f, 4.0f, -1.5f}, Vec3(0, 0, 1), "Char2");
    sleeper.setParent(&e);
    sleeper.setActive(false);
    // Starting kinematic makes a release visible: only a handler that frees the bodies can turn
    // them dynamic.
    for (Entity* b : {&e, &rider, &sleeper}) {
      b->get<RigidBody>()->setKinematic(true);
    }
    // Read after parenting, so the reference is the transform the character has at the moment of
    // contact.
    const Vec3 worldPos = e.position(), worldScale = e.lossyScale();

    enter(e);

    EXPECT_EQ(e.tag(), c.tagAfter);
    EXPECT_EQ(e.parent() == &carrier, c.keepsParent);
    EXPECT_LT(glm::distance(e.position(), worldPos), 1e-5f) << "detaching keeps the world position";
    EXPECT_LT(glm::distance(e.lossyScale(), worldScale), 1e-5f) << "and the size";
    EXPECT_EQ(e.getAll<PLAYERAI>().size(), c.players);
    EXPECT_EQ(e.getAll<Enemy>().size(), c.enemies);
    EXPECT_EQ(e.getAll<NavAgent>().size(), c.agents);
    EXPECT_EQ(e.activeSelf(), c.active);
    EXPECT_EQ(e.get<RigidBody>()->isKinematic(), !c.bodiesDynamic);
    EXPECT_EQ(rider.get<RigidBody>()->isKinematic(), !c.bodiesDynamic);
    EXPECT_TRUE(sleeper.get<RigidBody>()->isKinematic()) << "inactive riders are left as they are";
    EXPECT_TRUE(rider.getAll<PLAYERAI>().empty()) << "riders become fighters by their own contact";
    EXPECT_EQ(rider.parent(), &e);
    if (c.closesLaunchCycle) {
      EXPECT_TRUE(launchCycleClosed());
    } else {
      EXPECT_TRUE(launchCycleUntouched());
    }
    arena.engine.destroy(&carrier);
    arena.frame();
  }
}

// Arming has no guard against an already armed fighter: two contacts with an exit between them
// leave two PLAYERAI and two NavAgent on one entity. Code that counts fighters has to count
// entities, not behaviours.
TEST_F(RingScriptTest, EveryNewContactArmsOnceMore) {
  Entity& e = arena.character(false, {0.0f, 1.9f, 0.0f});
  enter(e);
  ring->onCollisionExit(Collision{&e});
  enter(e);
  EXPECT_EQ(e.getAll<PLAYERAI>().size(), 2u);
  EXPECT_EQ(e.getAll<NavAgent>().size(), 2u);
}

TEST_F(RingScriptTest, ALaunchedCrowdLandsAndEveryCharacterIsCountedOnce) {
  Entity& launched = arena.character(false, {0.0f, 1.9f, 0.0f});
  launched.setTag("Player2");
  Entity& member = arena.character(false, {0.0f, 2.9f, 0.0f}, Vec3(0, 0, 1), "Char1");
  member.setParent(&launched);
  member.get<RigidBody>()->setKinematic(true);
  Entity& enemy = arena.character(true, {3.0f, 1.9f, 0.0f});
  enemy.setTag("Enemy2");
  // The carrier lands first because its landing is what frees the member's body; the member is
  // detached and armed only by its own contact afterwards.
  enter(launched);
  EXPECT_FALSE(member.get<RigidBody>()->isKinematic());
  enter(member);  // the freed member's own contact with the ring
  EXPECT_EQ(member.parent(), nullptr);
  EXPECT_EQ(member.getAll<PLAYERAI>().size(), 1u);
  // A second contact of the same member must not raise the landing count.
  enter(member);
  enter(enemy);
  const LevelOutcome& o = arena.engine.state<LevelOutcome>();
  // Four enter calls give 2 + 1: the launched character and its member count once each despite the
  // member's two contacts, and the enemy counts once although its tag passes two checks.
  EXPECT_EQ(o.playerLanded, 2);
  EXPECT_EQ(o.enemyLanded, 1);
}

TEST_F(RingScriptTest, DeathEffectsTurnIntoSplashesAsTheyRest) {
  struct Case {
    const char* sphere;
    const char* splash;
  } cases[] = {{"RedSphere", "redsplash(Clone)"}, {"BlueSphere", "bluesplash(Clone)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sphere);
    const Template* t = arena.engine.findTemplate(c.sphere);
    ASSERT_TRUE(t);
    Entity& sphere = arena.engine.clone(*t, {1.0f, 1.3f, 2.0f}, identityRotation());
    EXPECT_EQ(sphere.tag(), c.sphere);
    EXPECT_FALSE(sphere.get<RigidBody>()->isKinematic()) << "it falls onto the ring";
    enter(sphere);
    EXPECT_EQ(arena.live(c.splash), 0u) << "a splash only once it rests";
    stay(sphere);
    stay(sphere);  // reported again before the destruction takes effect: one more splash
    EXPECT_TRUE(sphere.destroyPending());
    EXPECT_EQ(arena.live(c.splash), 2u);
    // "(Clone)" is 7 characters long, so "redsplash(Clone)" is cut from 16 to 9 and gives the
    // template name "redsplash".
    const Template* splashTemplate =
        arena.engine.findTemplate(std::string(c.splash).substr(0, std::strlen(c.splash) - 7));
    for (Entity* e : arena.scene().entities()) {
      if (e->name() == c.splash) {
        EXPECT_EQ(e->position(), Vec3(1.0f, 1.3f, 2.0f));
        // The absolute value is needed because a quaternion and its negative describe the same
        // rotation.
        EXPECT_LT(1.0f - std::abs(glm::dot(e->rotation(), splashTemplate->rotation)), 1e-6f)
            << "the template's rotation";
        ASSERT_TRUE(e->get<SelfDestruct>());
      }
    }
    arena.frame();
    EXPECT_EQ(arena.live(std::string(c.sphere) + "(Clone)"), 0u);
    // At most 90 frames, 1.5 s at 60 frames a second, are allowed for the splashes to go; the loop
    // stops as soon as none is left.
    for (int k = 0; k < 90 && arena.live(c.splash); ++k) {
      arena.frame();
    }
    EXPECT_EQ(arena.live(c.splash), 0u) << "splashes go by themselves";
  }
}

// Jump is raised first so that the handler's change shows: one stay call has to clear it and set
// JumpEnd. The crate then checks that an entity without an Animator gets through the same handler
// and is not destroyed as a death effect would be.
TEST_F(RingScriptTest, AnythingElseRestingOnTheRingEndsItsJump) {
  Entity& e = arena.character(true, {0.0f, 1.9f, 0.0f});
  auto* a = e.get<Animator>();
  a->setBool("Jump", true);
  stay(e);
  EXPECT_TRUE(a->getBool("JumpEnd"));
  EXPECT_FALSE(a->getBool("Jump"));
  Entity& plain = arena.engine.create("Crate");
  stay(plain);  // no animator: left alone
  EXPECT_FALSE(plain.destroyPending());
}

}  // namespace
