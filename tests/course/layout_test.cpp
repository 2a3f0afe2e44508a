// Course layout and refill: the slot table end to end (what lands in every slot, under which parent,
// which request refills it), the draw order, exact "2x" matching, request merging and order,
// closedragobj, and broken content.
#include <gtest/gtest.h>

#include <algorithm>

#include "course/RandomTranbolin.h"
#include "course/TwoXGate.h"
#include "tests/course/CourseScene.h"

using namespace bb;
using bb::test::CourseScene;
using bb::test::slotPoint;

namespace {

std::vector<std::string> behavioursOf(const Entity& e) {
  std::vector<std::string> out;
  for (auto& c : e.components()) {
    if (dynamic_cast<Behaviour*>(c.get()) && !c->destroyPending()) {
      out.push_back(c->typeName());
    }
  }
  return out;
}

// Each slot's board, gate, animator parameters, refill flag and parent, written out by hand so that a
// slip in the game's own table shows here.
struct ExpectedSlot {
  SlotId id;
  const char* board;
  const char* gate;
  const char* parameter;
  const char* otherParams[2];
  bool& (*refill)(SharedState&);
  const char* parent;
  bool& (*request)(SharedState&);
};
const ExpectedSlot kExpected[] = {
    {SlotId::PlayerLeft,
     "LeftTahta",
     "twoxleft",
     "TahtaSol",
     {"TahtaOrta", "TahtaSag"},
     [](SharedState& s) -> bool& { return s.RandomTranbolin.SpawnLeft; },
     "MainAreaCharacter",
     [](SharedState& s) -> bool& { return s.CharacterSpawn.LeftChar2x; }},
    {SlotId::PlayerMiddle,
     "MiddleTahta",
     "twoxmiddle",
     "TahtaOrta",
     {"TahtaSol", "TahtaSag"},
     [](SharedState& s) -> bool& { return s.RandomTranbolin.SpawnMiddle; },
     "MainAreaCharacter",
     [](SharedState& s) -> bool& { return s.CharacterSpawn.MiddleChar2x; }},
    {SlotId::PlayerRight,
     "RightTahta",
     "twoxright",
     "TahtaSag",
     {"TahtaSol", "TahtaOrta"},
     [](SharedState& s) -> bool& { return s.RandomTranbolin.SpawnRight; },
     "MainAreaCharacter",
     [](SharedState& s) -> bool& { return s.CharacterSpawn.RightChar2x; }},
    {SlotId::EnemyLeft,
     "EnemyLeftTahta",
     "EnemyTwoXLeft",
     "Left",
     {"Middle", "Right"},
     [](SharedState& s) -> bool& { return s.RandomTranbolin.EnemySpawnLeft; },
     "MainAreaEnemy",
     [](SharedState& s) -> bool& { return s.EnemySpawn.EnemyLeftChar2x; }},
    {SlotId::EnemyMiddle,
     "EnemyMiddleTahta",
     "EnemyTwoXMiddle",
     "Middle",
     {"Left", "Right"},
     [](SharedState& s) -> bool& { return s.RandomTranbolin.EnemySpawnMiddle; },
     "MainAreaEnemy",
     [](SharedState& s) -> bool& { return s.EnemySpawn.EnemyMiddleChar2x; }},
    {SlotId::EnemyRight,
     "EnemyRightTahta",
     "EnemyTwoXRight",
     "Right",
     {"Left", "Middle"},
     [](SharedState& s) -> bool& { return s.RandomTranbolin.EnemySpawnRight; },
     "MainAreaEnemy",
     [](SharedState& s) -> bool& { return s.EnemySpawn.EnemyRightChar2x; }},
};

// Every slot's board, gate, parameter and parent, on start and after a refill through that slot's
// own request; the gate raises that slot's doubling request; the board's retirement raises the
// slot's refill flag.
TEST(CourseLayout, EverySlotGetsItsBehavioursParameterParentAndRefillFlag) {
  CourseScene c(3, {"2x"}, {"2x"});  // one template per side: it fills every slot, with a gate
  c.start();
  for (const ExpectedSlot& x : kExpected) {
    SCOPED_TRACE(x.board);
    auto check = [&](Entity& b) {
      EXPECT_EQ(b.name(), std::string(int(x.id) < 3 ? "P0" : "E0") + "(Clone)");
      EXPECT_EQ(behavioursOf(b), (std::vector<std::string>{x.board, x.gate}));
      auto* a = b.get<Animator>();
      ASSERT_NE(a, nullptr);
      EXPECT_TRUE(a->getBool(x.parameter));
      for (const char* o : x.otherParams) {
        EXPECT_FALSE(a->getBool(o)) << o;
      }
      ASSERT_NE(b.parent(), nullptr);
      EXPECT_EQ(b.parent()->name(), x.parent);
      EXPECT_EQ(b.position(), slotPoint(x.id)) << "keeps its world position under the parent";
    };
    auto boards = c.boardsAt(x.id);
    ASSERT_EQ(boards.size(), 1u);
    check(*boards[0]);

    std::vector<size_t> counts;
    for (const ExpectedSlot& y : kExpected) {
      counts.push_back(c.boardsAt(y.id).size());
    }
    x.refill(c.shared()) = true;
    c.frame();
    EXPECT_FALSE(x.refill(c.shared()));
    boards = c.boardsAt(x.id);
    ASSERT_EQ(boards.size(), 2u) << "the request places one more board in this slot only";
    check(*boards[1]);
    for (const ExpectedSlot& y : kExpected) {
      if (y.id == x.id) {
        continue;
      }
      EXPECT_EQ(c.boardsAt(y.id).size(), counts[size_t(y.id)]) << y.board;
    }
    EXPECT_EQ(c.course->board(x.id), boards[1]);

    // The new board's gate raises this slot's doubling request.
    Entity& flyer = bb::test::makeCharacter(c.engine, "Flyer", int(x.id) < 3 ? "Player2" : "Enemy2");
    boards[1]->get<TwoXGate>()->onCollisionEnter(Collision{&flyer, nullptr, flyer.get<RigidBody>()});
    EXPECT_TRUE(x.request(c.shared()));
    x.request(c.shared()) = false;

    // Its board retires 1.5 s after the hit: parameter off at once, then the refill flag, a fresh board.
    boards[1]->get<Tahta>()->onCollisionEnter(Collision{&flyer, nullptr, flyer.get<RigidBody>()});
    EXPECT_FALSE(boards[1]->get<Animator>()->getBool(x.parameter));
    c.engine.destroy(&flyer);
    c.run(1.6);
    EXPECT_FALSE(x.refill(c.shared()));
    boards = c.boardsAt(x.id);
    ASSERT_EQ(boards.size(), 2u) << "the hit board went and a fresh one took its place";
    check(*boards[1]);
  }
}

// On start: the three player draws (left, middle, right) over the player's set, then the three enemy
// draws over the enemy's set; the first trampoline and boards stand under their parents in that order.
TEST(CourseLayout, StartDrawsPlayerThenEnemyInSlotOrderOverEachSidesWholeSet) {
  const std::vector<std::string> player(3, "Untagged"), enemy(7, "Untagged");
  bool enemyBeyondPlayerSet = false;
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    CourseScene c(seed, player, enemy);
    c.start();
    Random replay(seed);
    const SlotId order[] = {SlotId::PlayerLeft, SlotId::PlayerMiddle, SlotId::PlayerRight,
                            SlotId::EnemyLeft,  SlotId::EnemyMiddle,  SlotId::EnemyRight};
    for (SlotId id : order) {
      const bool playerSlot = int(id) < 3;
      const int k = replay.range(0, playerSlot ? 3 : 7);
      EXPECT_EQ(c.course->drawnIndex(id), k) << int(id);
      ASSERT_NE(c.course->board(id), nullptr);
      EXPECT_EQ(c.course->board(id)->name(), std::string(playerSlot ? "P" : "E") + std::to_string(k) + "(Clone)");
      if (!playerSlot && k >= 3) {
        enemyBeyondPlayerSet = true;
      }
    }
    for (auto [parentName, first, left] : {std::tuple{"MainAreaCharacter", "PF(Clone)", SlotId::PlayerLeft},
                                           std::tuple{"MainAreaEnemy", "EF(Clone)", SlotId::EnemyLeft}}) {
      Entity* parent = c.engine.scene().findByName(parentName);
      ASSERT_NE(parent, nullptr);
      ASSERT_EQ(parent->children().size(), 4u);
      EXPECT_EQ(parent->children()[0]->name(), first);
      for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(parent->children()[size_t(n) + 1], c.course->board(SlotId(int(left) + n)));
      }
    }
    EXPECT_TRUE(c.shared().RandomTranbolin.AreaBoolCharacter);
    EXPECT_TRUE(c.shared().RandomTranbolin.AreaBoolEnemy);
  }
  EXPECT_TRUE(enemyBeyondPlayerSet) << "enemy draws must reach past the player's set length";
}

// Only a tag of exactly "2x" earns the gate; every template still gets its slot's board behaviour.
TEST(CourseLayout, OnlyTheExactTag2xGetsAGate) {
  struct Case {
    const char* tag;
    bool gate;
  };
  for (const Case k : {Case{"2x", true}, Case{"2X", false}, Case{"2x ", false}, Case{" 2x", false}, Case{"x2", false},
                       Case{"Big", false}, Case{"PowerUp", false}, Case{"Untagged", false}}) {
    SCOPED_TRACE(k.tag);
    CourseScene c(1, {k.tag}, {k.tag});
    c.start();
    for (const CourseSlot& s : courseSlots()) {
      c.shared().RandomTranbolin.*s.refill = true;
    }
    c.frame();  // the refills go the same way as the start
    for (const CourseSlot& s : courseSlots()) {
      for (Entity* b : c.boardsAt(s.id)) {
        EXPECT_NE(b->get<Tahta>(), nullptr);
        EXPECT_EQ(b->get<TwoXGate>() != nullptr, k.gate) << s.board;
      }
    }
  }
}

// Requests that arrive before a poll merge into one board; requests of several slots in one frame are
// all served in that frame in the fixed slot order, each with its own fresh draw.
TEST(CourseLayout, RequestsMergeBeforeAPollAndAreServedInSlotOrder) {
  CourseScene c(11, {"Untagged", "Big", "PowerUp"}, {"Untagged", "Big", "PowerUp", "2x", "Untagged"});
  c.start();
  auto& f = c.shared().RandomTranbolin;
  f.SpawnMiddle = true;
  f.SpawnMiddle = true;
  c.frame();
  EXPECT_EQ(c.boardsAt(SlotId::PlayerMiddle).size(), 2u);
  c.frame();
  EXPECT_EQ(c.boardsAt(SlotId::PlayerMiddle).size(), 2u) << "one board per merged request";

  // Two boards retiring in the same frame raise one flag: the two routines of one board.
  Entity* board = c.course->board(SlotId::PlayerLeft);
  const EntityRef hit = board;
  Entity& flyer = bb::test::makeCharacter(c.engine, "Flyer", "Player2");
  Entity& walker = bb::test::makeCharacter(c.engine, "Walker", "Player");
  board->get<Tahta>()->onCollisionEnter(Collision{&flyer, nullptr, flyer.get<RigidBody>()});
  board->get<Tahta>()->onCollisionEnter(Collision{&walker, nullptr, walker.get<RigidBody>()});
  c.run(3.0);
  EXPECT_EQ(c.boardsAt(SlotId::PlayerLeft).size(), 1u) << "the old board went, one new one came";
  EXPECT_FALSE(hit) << "the hit board is gone";
  EXPECT_NE(c.course->board(SlotId::PlayerLeft), nullptr);

  // All six at once: six new boards in one frame, cloned in slot order with draws in that order.
  const size_t before = c.engine.scene().entities().size();
  Random replay(11);
  for (int k = 0; k < 6; ++k) {
    replay.range(0, k < 3 ? 3 : 5);  // the start's draws
  }
  replay.range(0, 3);  // the merged middle refill
  replay.range(0, 3);  // the left refill
  for (const CourseSlot& s : courseSlots()) {
    f.*s.refill = true;
  }
  c.frame();
  std::vector<Entity*> fresh(c.engine.scene().entities().begin() + long(before), c.engine.scene().entities().end());
  std::erase_if(fresh, [](Entity* e) { return !e->get<Tahta>(); });
  ASSERT_EQ(fresh.size(), 6u);
  for (size_t n = 0; n < 6; ++n) {
    const CourseSlot& s = courseSlots()[n];
    EXPECT_EQ(fresh[n]->position(), slotPoint(s.id)) << s.board;
    EXPECT_EQ(c.course->drawnIndex(s.id), replay.range(0, n < 3 ? 3 : 5)) << s.board;
    EXPECT_FALSE(f.*s.refill);
  }
}

// Flags left over from before a reload are dropped on start: no extra boards.
TEST(CourseLayout, RefillFlagsLeftFromBeforeTheStartAreDropped) {
  CourseScene c(5);
  for (const CourseSlot& s : courseSlots()) {
    c.shared().RandomTranbolin.*s.refill = true;
  }
  c.shared().RandomTranbolin.AreaBoolCharacter = true;
  c.start();
  for (int k = 0; k < 3; ++k) {
    c.frame();
  }
  for (const CourseSlot& s : courseSlots()) {
    EXPECT_EQ(c.boardsAt(s.id).size(), 1u) << s.board;
    EXPECT_FALSE(c.shared().RandomTranbolin.*s.refill);
  }
}

// closedragobj: hidden on start even while closedrag is up, shown on the next frame, and it stays
// shown after closedrag falls.
TEST(CourseLayout, ClosedragobjIsHiddenOnStartAndShownWhileClosedragIsUp) {
  CourseScene c(1);
  c.shared().RandomTranbolin.closedrag = true;
  c.engine.startScene("Course");
  c.closedragobj->setActive(true);
  // Start hides it; the same frame's update shows it again because the flag is up.
  c.engine.frame(c.dt);
  EXPECT_TRUE(c.closedragobj->activeSelf());
  c.shared().RandomTranbolin.closedrag = false;
  c.run(0.5);
  EXPECT_TRUE(c.closedragobj->activeSelf()) << "never hidden after start";

  CourseScene quiet(1);
  quiet.engine.startScene("Course");
  quiet.closedragobj->setActive(true);
  quiet.run(0.5);
  EXPECT_FALSE(quiet.closedragobj->activeSelf()) << "hidden on start, and nothing shows it";
}

// Broken content is survived: an empty set leaves its side's slots empty (and its refill requests are
// dropped), a missing position or template entry leaves that slot empty, the rest is laid out.
TEST(CourseLayout, BrokenContentLeavesSlotsEmptyWithoutCrashing) {
  struct Case {
    const char* what;
    std::function<void(RandomTranbolin&)> edit;
    std::vector<SlotId> empty;
  };
  const Case cases[] = {
      {"empty player set",
       [](RandomTranbolin& r) { r.Tranbolins.clear(); },
       {SlotId::PlayerLeft, SlotId::PlayerMiddle, SlotId::PlayerRight}},
      {"empty enemy set",
       [](RandomTranbolin& r) { r.TranbolinsEnemy.clear(); },
       {SlotId::EnemyLeft, SlotId::EnemyMiddle, SlotId::EnemyRight}},
      {"no middle position", [](RandomTranbolin& r) { r.Area3 = EntityRef(); }, {SlotId::PlayerMiddle}},
      {"missing template",
       [](RandomTranbolin& r) { r.TranbolinsEnemy = {nullptr}; },
       {SlotId::EnemyLeft, SlotId::EnemyMiddle, SlotId::EnemyRight}},
      {"no parents or first trampolines",
       [](RandomTranbolin& r) {
         r.MainAreaCharacter = r.MainAreaEnemy = EntityRef();
         r.FirstTranbolin = r.EnemyFirstTranbolin = nullptr;
         r.closedragobj = EntityRef();
       },
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CourseScene c(2);
    c.edit = k.edit;
    c.start();
    for (const CourseSlot& s : courseSlots()) {
      c.shared().RandomTranbolin.*s.refill = true;
    }
    c.shared().RandomTranbolin.closedrag = true;
    c.frame();
    for (const CourseSlot& s : courseSlots()) {
      const bool empty = std::find(k.empty.begin(), k.empty.end(), s.id) != k.empty.end();
      EXPECT_EQ(c.boardsAt(s.id).size(), empty ? 0u : 2u) << s.board;
      EXPECT_FALSE(c.shared().RandomTranbolin.*s.refill) << s.board;
    }
    EXPECT_TRUE(c.shared().RandomTranbolin.AreaBoolCharacter);
    EXPECT_TRUE(c.shared().RandomTranbolin.AreaBoolEnemy);
  }
}

}  // namespace
