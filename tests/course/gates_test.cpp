// The 2x gate family: which tag raises which doubling request, and nothing else.
#include <gtest/gtest.h>

#include "course/EnemyTwoXLeft.h"
#include "course/EnemyTwoXMiddle.h"
#include "course/EnemyTwoXRight.h"
#include "course/twoxleft.h"
#include "course/twoxmiddle.h"
#include "course/twoxright.h"
#include "tests/course/CourseScene.h"

using namespace bb;

namespace {

// Checks that a 2x gate raises its own doubling request when its side's flying character touches
// it, and leaves the other five alone. Gates are put on plain boards in an empty scene and touched
// by calling their collision handler directly. The results are read from the shared spawn state,
// which lasts from case to case, so each case must clear the request it raised.
struct GateFixture : ::testing::Test {
  Engine engine{1};
  void SetUp() override {
    engine.addScene("Gates", [](Engine&) {});
    engine.startScene("Gates");
  }
  SharedState& shared() { return engine.state<SharedState>(); }
  // All six doubling requests, in slot order.
  std::array<bool*, 6> requests() {
    // These point into the live shared state, so a test can clear a request through them as well
    // as read it.
    auto& p = shared().CharacterSpawn;
    auto& e = shared().EnemySpawn;
    return {&p.LeftChar2x,      &p.MiddleChar2x,      &p.RightChar2x,
            &e.EnemyLeftChar2x, &e.EnemyMiddleChar2x, &e.EnemyRightChar2x};
  }
  static void touch(TwoXGate& g, Entity& who) { g.onCollisionEnter(Collision{&who, nullptr, who.get<RigidBody>()}); }
};

TEST_F(GateFixture, OnlyTheSidesFlyingCharacterRaisesThatGatesRequest) {
  struct Case {
    // Returns the concrete gate as its base type, which lets one loop run the six classes.
    std::function<TwoXGate&(Entity&)> add;
    int request;  // index in requests()
    const char* flying;
  };
  const Case cases[] = {
      {[](Entity& b) -> TwoXGate& { return b.add<twoxleft>(); }, 0, "Player2"},
      {[](Entity& b) -> TwoXGate& { return b.add<twoxmiddle>(); }, 1, "Player2"},
      {[](Entity& b) -> TwoXGate& { return b.add<twoxright>(); }, 2, "Player2"},
      {[](Entity& b) -> TwoXGate& { return b.add<EnemyTwoXLeft>(); }, 3, "Enemy2"},
      {[](Entity& b) -> TwoXGate& { return b.add<EnemyTwoXMiddle>(); }, 4, "Enemy2"},
      {[](Entity& b) -> TwoXGate& { return b.add<EnemyTwoXRight>(); }, 5, "Enemy2"},
  };
  for (const Case& k : cases) {
    Entity& board = engine.create("Board");
    board.setTag("2x");
    TwoXGate& gate = k.add(board);
    SCOPED_TRACE(gate.typeName());
    // The list includes the other side's flying tag, so "Enemy2" must leave a player gate quiet.
    for (const char* tag : {"Player", "Enemy", "Player2", "Enemy2", "PlayerFighter", "EnemyFighter", "Untagged"}) {
      if (std::string(tag) == k.flying) {
        continue;
      }
      touch(gate, bb::test::makeCharacter(engine, "X", tag));
    }
    // Also fails if an earlier case left its request up.
    for (bool* r : requests()) {
      EXPECT_FALSE(*r) << "no other tag raises anything";
    }
    Entity& flyer = bb::test::makeCharacter(engine, "F", k.flying);
    touch(gate, flyer);
    // A second touch must leave the request raised, not toggle it back.
    touch(gate, flyer);
    for (int n = 0; n < 6; ++n) {
      // With request 4, for instance, only index 4 may read true.
      EXPECT_EQ(*requests()[size_t(n)], n == k.request) << n;
    }
    // Served (cleared by the spawner), the same gate raises it again.
    *requests()[size_t(k.request)] = false;
    touch(gate, flyer);
    EXPECT_TRUE(*requests()[size_t(k.request)]);
    *requests()[size_t(k.request)] = false;
  }
}

}  // namespace
