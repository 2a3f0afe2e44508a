// A fighter knocked where nobody can reach it falls out, so that the other side can still hold the
// ring alone and the level can end.
#include <gtest/gtest.h>

#include "ring/StrandedFighter.h"
#include "tests/ring/Arena.h"

using namespace bb;
using bb::test::Arena;

namespace {

TEST(StrandedFighter, AFighterOffTheRingFallsOutAfterItsGraceAndNothingElseDoes) {
  struct Case {
    const char* what;
    bool enemy;
    bool armed;  // carries a fighter behaviour (the ring has armed it)
    Vec3 at;
    bool goes;
  };
  for (const Case c : {Case{"enemy fighter on a player board", true, true, Vec3(0.5f, 1.15f, -20.3f), true},
                       Case{"player fighter on a board", false, true, Vec3(-4.0f, 1.15f, -14.7f), true},
                       Case{"fighter on the ring", true, true, Vec3(7.5f, 1.9f, -7.5f), false},
                       Case{"unarmed crowd member off the ring", false, false, Vec3(0.0f, 1.15f, -20.0f), false}}) {
    SCOPED_TRACE(c.what);
    Arena a;
    a.shared().CharacterSpawn.i = 3;
    a.shared().CharacterSpawn.setAll(true);
    a.shared().DragAndShoot.Delay = true;
    Entity& e = c.armed ? a.fighter(c.enemy, c.at).entity() : a.character(c.enemy, c.at);
    e.get<RigidBody>()->setKinematic(true);  // no floor in the arena: it stays where it was put
    auto& net = e.add<StrandedFighter>();
    net.strandedSeconds = 3.0f;
    const EntityRef ref = e;
    a.frames(170);  // 2.83 s: still within its grace
    ASSERT_TRUE(ref);
    a.frames(20);
    EXPECT_EQ(bool(ref), !c.goes);
    // A player fighter goes as one falling out does: the launch cycle starts over.
    const bool reset = c.goes && !c.enemy;
    EXPECT_EQ(a.shared().DragAndShoot.Delay, !reset);
    EXPECT_EQ(a.shared().CharacterSpawn.i, reset ? 0 : 3);
  }
}

TEST(StrandedFighter, BackOnTheRingTheGraceStartsOver) {
  Arena a;
  Entity& e = a.fighter(true, Vec3(0.0f, 1.15f, -9.0f)).entity();
  e.get<RigidBody>()->setKinematic(true);
  auto& net = e.add<StrandedFighter>();
  const EntityRef ref = e;
  a.frames(150);  // 2.5 s off
  e.setPosition(Vec3(0.0f, 1.9f, -7.0f));
  a.frames(2);
  EXPECT_EQ(net.offFor(), 0.0f);
  e.setPosition(Vec3(0.0f, 1.15f, -9.0f));
  a.frames(150);
  EXPECT_TRUE(ref) << "the time off the ring is counted afresh";
}

}  // namespace
