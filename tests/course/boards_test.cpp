// The board family: each class's push, parameter and refill flag; what each character tag gets on
// each kind of board; haptics; "Big" and "PowerUp" with the failure rule; retirement timing.
#include <gtest/gtest.h>

#include <memory>

#include "course/EnemyLeftTahta.h"
#include "course/EnemyMiddleTahta.h"
#include "course/EnemyRightTahta.h"
#include "course/LeftTahta.h"
#include "course/MiddleTahta.h"
#include "course/RightTahta.h"
#include "tests/course/CourseScene.h"

using namespace bb;
using bb::test::firesOn;
using bb::test::makeCharacter;
using bb::test::speedOf;

namespace {

struct BoardFixture : ::testing::Test {
  Engine engine{1};
  void SetUp() override {
    engine.addScene("Boards", [](Engine&) {});
    engine.startScene("Boards");
  }
  SharedState& shared() { return engine.state<SharedState>(); }
  void run(double seconds) {
    const double end = engine.time().time + seconds - 1e-9;
    while (engine.time().time < end) {
      engine.frame(1.0 / 60.0);
    }
  }
  // A bare board of a side's kind carrying behaviour B, its slot parameters all true.
  template <class B>
  Entity& board(const std::string& tag, bool enemySide = false) {
    Entity& b = engine.create("Board");
    b.setTag(tag);
    auto& a = b.add<Animator>();
    for (const char* p : enemySide ? bb::test::kEnemyParams : bb::test::kPlayerParams) {
      a.addBool(p, true);
    }
    b.add<B>();
    return b;
  }
  static void touch(Entity& board, Entity& who) {
    board.get<Tahta>()->onCollisionEnter(Collision{&who, nullptr, who.get<RigidBody>()});
  }
};

// Each class pushes with its slot's force, clears its slot's parameter at once and, 1.5 s later,
// raises its slot's refill flag and goes.
TEST_F(BoardFixture, EachClassPushesClearsItsParameterAndRaisesItsRefillFlag) {
  struct Case {
    std::function<Entity&(BoardFixture&)> make;
    const char* flyingTag;
    Vec3 force;
    const char* parameter;
    bool& (*refill)(SharedState&);
  };
  const Case cases[] = {
      {[](BoardFixture& f) -> Entity& { return f.board<LeftTahta>("Untagged"); },
       "Player2",
       {1500, 4000, 2500},
       "TahtaSol",
       [](SharedState& s) -> bool& { return s.RandomTranbolin.SpawnLeft; }},
      {[](BoardFixture& f) -> Entity& { return f.board<MiddleTahta>("Untagged"); },
       "Player2",
       {0, 4000, 3000},
       "TahtaOrta",
       [](SharedState& s) -> bool& { return s.RandomTranbolin.SpawnMiddle; }},
      {[](BoardFixture& f) -> Entity& { return f.board<RightTahta>("Untagged"); },
       "Player2",
       {-1500, 4000, 2500},
       "TahtaSag",
       [](SharedState& s) -> bool& { return s.RandomTranbolin.SpawnRight; }},
      {[](BoardFixture& f) -> Entity& { return f.board<EnemyLeftTahta>("Untagged", true); },
       "Enemy2",
       {-1500, 4000, -2500},
       "Left",
       [](SharedState& s) -> bool& { return s.RandomTranbolin.EnemySpawnLeft; }},
      {[](BoardFixture& f) -> Entity& { return f.board<EnemyMiddleTahta>("Untagged", true); },
       "Enemy2",
       {0, 4500, -2500},
       "Middle",
       [](SharedState& s) -> bool& { return s.RandomTranbolin.EnemySpawnMiddle; }},
      {[](BoardFixture& f) -> Entity& { return f.board<EnemyRightTahta>("Untagged", true); },
       "Enemy2",
       {1500, 4000, -2500},
       "Right",
       [](SharedState& s) -> bool& { return s.RandomTranbolin.EnemySpawnRight; }},
  };
  for (const Case& k : cases) {
    Entity& b = k.make(*this);
    SCOPED_TRACE(b.get<Tahta>()->typeName());
    const EntityRef ref = b;
    Entity& e = makeCharacter(engine, "E", k.flyingTag);
    touch(b, e);
    EXPECT_EQ(e.get<RigidBody>()->pendingForce(), k.force);
    auto* a = b.get<Animator>();
    for (auto& [name, v] : a->parameters()) {
      EXPECT_EQ(std::get<bool>(v), name != k.parameter) << name << ": only the slot's own parameter is cleared";
    }
    run(1.4);
    EXPECT_FALSE(k.refill(shared()));
    EXPECT_TRUE(ref);
    run(0.15);
    EXPECT_TRUE(k.refill(shared()));
    EXPECT_FALSE(ref) << "the board is gone at the end of the frame of its refill request";
    for (bool* other : {&shared().RandomTranbolin.SpawnLeft, &shared().RandomTranbolin.SpawnMiddle,
                        &shared().RandomTranbolin.SpawnRight, &shared().RandomTranbolin.EnemySpawnLeft,
                        &shared().RandomTranbolin.EnemySpawnMiddle, &shared().RandomTranbolin.EnemySpawnRight}) {
      if (other == &k.refill(shared())) {
        continue;
      }
      EXPECT_FALSE(*other);
    }
    k.refill(shared()) = false;
    engine.destroy(&e);
  }
}

// What a contact does, by the character's tag and the board's kind, on a player and an enemy board.
TEST_F(BoardFixture, ContactsActByTagAndKind) {
  struct Case {
    bool enemyBoard;
    const char* boardTag;
    const char* who;
    int vibrat;
    bool pushed;  // and the board retires
    int taps;
    float scale;
    bool powered;
  };
  const Case cases[] = {
      // Launch characters are pushed only, whatever the kind.
      {false, "Untagged", "Player", 0, true, 0, 1.0f, false},
      {false, "Big", "Player", 0, true, 0, 1.0f, false},
      {false, "PowerUp", "Player", 0, true, 0, 1.0f, false},
      {false, "2x", "Player", 0, true, 0, 1.0f, false},
      // The flying character: the tap with vibrat 0 only, and the kind's effect.
      {false, "Untagged", "Player2", 0, true, 1, 1.0f, false},
      {false, "Untagged", "Player2", 1, true, 0, 1.0f, false},
      {false, "Untagged", "Player2", 7, true, 0, 1.0f, false},
      {false, "Big", "Player2", 1, true, 0, 1.3f, false},
      {false, "PowerUp", "Player2", 0, true, 1, 1.0f, true},
      {false, "big", "Player2", 1, true, 0, 1.0f, false},
      {false, "Powerup", "Player2", 1, true, 0, 1.0f, false},
      // Anyone else gets nothing from a player board.
      {false, "PowerUp", "Enemy", 0, false, 0, 1.0f, false},
      {false, "Big", "Enemy2", 0, false, 0, 1.0f, false},
      {false, "Big", "PlayerFighter", 0, false, 0, 1.0f, false},
      {false, "Big", "player2", 0, false, 0, 1.0f, false},
      {false, "Big", "Untagged", 0, false, 0, 1.0f, false},
      // Enemy boards: the same for the enemy's tags, never a tap.
      {true, "Big", "Enemy", 0, true, 0, 1.0f, false},
      {true, "PowerUp", "Enemy", 0, true, 0, 1.0f, false},
      {true, "Untagged", "Enemy2", 0, true, 0, 1.0f, false},
      {true, "Big", "Enemy2", 0, true, 0, 1.3f, false},
      {true, "PowerUp", "Enemy2", 0, true, 0, 1.0f, true},
      {true, "Big", "Player2", 0, false, 0, 1.0f, false},
      {true, "PowerUp", "Player", 0, false, 0, 1.0f, false},
      {true, "Big", "EnemyFighter", 0, false, 0, 1.0f, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.enemyBoard ? "enemy " : "player ") + k.boardTag + " board, " + k.who + ", vibrat " +
                 std::to_string(k.vibrat));
    shared().MenuManager.vibrat = k.vibrat;
    Entity& b = k.enemyBoard ? board<EnemyMiddleTahta>(k.boardTag, true) : board<MiddleTahta>(k.boardTag);
    const EntityRef ref = b;
    Entity& e = makeCharacter(engine, "E", k.who);
    const int taps = engine.haptics().count();
    touch(b, e);
    EXPECT_EQ(e.get<RigidBody>()->pendingForce() != Vec3(0.0f), k.pushed);
    EXPECT_EQ(b.get<Animator>()->getBool(k.enemyBoard ? "Middle" : "TahtaOrta"), !k.pushed);
    EXPECT_EQ(engine.haptics().count() - taps, k.taps);
    EXPECT_EQ(e.localScale(), Vec3(k.scale));
    EXPECT_EQ(speedOf(e), k.powered ? 5.0f : 1.0f);
    EXPECT_EQ(firesOn(e), k.powered);
    for (int n = 1; n <= 5; ++n) {
      Entity& m = *e.child("Char" + std::to_string(n));
      EXPECT_EQ(speedOf(m), k.powered ? 5.0f : 1.0f) << n;
      EXPECT_EQ(firesOn(m), k.powered) << n;
    }
    run(1.6);
    EXPECT_EQ(!ref, k.pushed) << "a board retires only for its own side";
    if (ref) {
      engine.destroy(ref.get());
    }
    engine.destroy(&e);
    shared().RandomTranbolin = {};
  }
}

// Every contact of the flying character taps once (vibrat 0); two "Big" boards leave 1.3, not 1.69.
TEST_F(BoardFixture, RepeatedContactsTapEachTimeAndBigDoesNotCompound) {
  shared().MenuManager.vibrat = 0;
  Entity& e = makeCharacter(engine, "E", "Player2");
  Entity& first = board<LeftTahta>("Big");
  Entity& second = board<MiddleTahta>("Big");
  touch(first, e);
  touch(first, e);
  touch(second, e);
  EXPECT_EQ(engine.haptics().count(), 3);
  EXPECT_EQ(e.localScale(), Vec3(1.3f));
  EXPECT_EQ(e.get<RigidBody>()->pendingForce(), Vec3(1500, 4000, 2500) * 2.0f + Vec3(0, 4000, 3000));
}

// The power-up stops at the first thing it cannot find; what it did before stays done.
TEST_F(BoardFixture, PowerUpStopsAtTheFirstMissingPiece) {
  struct Case {
    const char* what;
    int members;
    int skip;
    bool animator;
    int poweredMembers;  // Char1 .. Char<n> are powered
    bool rootPowered;
  };
  for (const Case k : {Case{"all five", 5, 0, true, 5, true}, Case{"no Char3", 5, 3, true, 2, true},
                       Case{"two members", 2, 0, true, 2, true}, Case{"no members", 0, 0, true, 0, true},
                       Case{"no animator on E", 5, 0, false, 0, false}}) {
    SCOPED_TRACE(k.what);
    Entity& e = makeCharacter(engine, "E", "Player2", k.members, k.skip, true, k.animator);
    touch(board<RightTahta>("PowerUp"), e);
    EXPECT_EQ(e.get<RigidBody>()->pendingForce(), Vec3(-1500, 4000, 2500)) << "pushed before the power-up";
    EXPECT_EQ(firesOn(e), k.rootPowered);
    for (int n = 1; n <= 5; ++n) {
      Entity* m = e.child("Char" + std::to_string(n));
      if (!m) {
        continue;
      }
      EXPECT_EQ(speedOf(*m), n <= k.poweredMembers ? 5.0f : 1.0f) << n;
      EXPECT_EQ(firesOn(*m), n <= k.poweredMembers) << n;
    }
    engine.destroy(&e);
  }

  // A member whose right fire is missing keeps its "Speed" 5 but lights neither fire, and stops there.
  Entity& e = makeCharacter(engine, "E2", "Player2");
  engine.destroy(e.child("Char2")->find(Tahta::kRightFirePath));
  engine.frame(1.0 / 60.0);
  touch(board<RightTahta>("PowerUp"), e);
  EXPECT_EQ(speedOf(*e.child("Char2")), 5.0f);
  EXPECT_FALSE(e.child("Char2")->find(Tahta::kLeftFirePath)->activeSelf()) << "right comes before left";
  EXPECT_EQ(speedOf(*e.child("Char3")), 1.0f);
}

// Without a rigid body nothing happens, not even the retirement.
TEST_F(BoardFixture, ACharacterWithoutABodyDoesNothing) {
  shared().MenuManager.vibrat = 0;
  Entity& e = makeCharacter(engine, "E", "Player2", 5, 0, false);
  Entity& b = board<LeftTahta>("Big");
  touch(b, e);
  EXPECT_TRUE(b.get<Animator>()->getBool("TahtaSol"));
  EXPECT_EQ(engine.haptics().count(), 0);
  EXPECT_EQ(e.localScale(), Vec3(1.0f));
  run(2.0);
  EXPECT_FALSE(shared().RandomTranbolin.SpawnLeft);
}

// A board touched again within its 1.5 s pushes again, still goes 1.5 s after its first contact and
// raises its refill flag once.
TEST_F(BoardFixture, ASecondContactDoesNotPostponeOrRepeatTheRetirement) {
  Entity& e = makeCharacter(engine, "E", "Player");
  Entity& b = board<MiddleTahta>("Untagged");
  const EntityRef ref = b;
  touch(b, e);
  run(1.0);
  touch(b, e);
  EXPECT_EQ(e.get<RigidBody>()->pendingForce(), Vec3(0, 8000, 6000));
  run(0.55);
  EXPECT_TRUE(shared().RandomTranbolin.SpawnMiddle);
  EXPECT_FALSE(ref);
  shared().RandomTranbolin.SpawnMiddle = false;
  run(1.5);
  EXPECT_FALSE(shared().RandomTranbolin.SpawnMiddle) << "the second routine ended with the board";
}

// A board without an animator (broken content) still pushes and retires, so its slot is refilled.
TEST_F(BoardFixture, ABoardWithoutAnAnimatorStillRetires) {
  Entity& b = engine.create("Board");
  b.add<RightTahta>();
  const EntityRef ref = b;
  Entity& e = makeCharacter(engine, "E", "Player2");
  touch(b, e);
  EXPECT_EQ(e.get<RigidBody>()->pendingForce(), Vec3(-1500, 4000, 2500));
  run(1.6);
  EXPECT_TRUE(shared().RandomTranbolin.SpawnRight);
  EXPECT_FALSE(ref);
}

// The retirement runs on scaled game time.
TEST_F(BoardFixture, RetirementWaitsScaledGameTime) {
  engine.setTimeScale(0.5f);
  Entity& e = makeCharacter(engine, "E", "Player2");
  touch(board<LeftTahta>("Untagged"), e);
  for (int k = 0; k < 170; ++k) {
    engine.frame(1.0 / 60.0);  // 2.83 s of the clock, 1.42 s of game time
  }
  EXPECT_FALSE(shared().RandomTranbolin.SpawnLeft);
  for (int k = 0; k < 12; ++k) {
    engine.frame(1.0 / 60.0);
  }
  EXPECT_TRUE(shared().RandomTranbolin.SpawnLeft);
}

}  // namespace
