// The course as the level scene builds it: both sides' board sets, the layout on start, the fall-out
// zone under everything, the spinner, and closedragobj never taking a press.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "content/CourseTuning.h"
#include "content/Layout.h"
#include "course/Destroyer.h"
#include "course/RandomTranbolin.h"
#include "course/Rotate.h"
#include "platform/Animator.h"
#include "platform/Effects.h"
#include "platform/RigidBody.h"
#include "platform/UI.h"
#include "tests/support/Game.h"

using namespace bb;
using bb::test::Game;

namespace {

RandomTranbolin& courseOf(Game& g) { return *g.scene().first<RandomTranbolin>(); }

// Each side's set holds a plain, a "2x", a "Big" and a "PowerUp" board; every board has its side's
// three slot parameters, a solid box collider big enough to catch a flight, and a colour of its kind.
TEST(CourseContent, BoardSetsHoldEveryKindWithTheSidesParameters) {
  Game g(1);
  g.frame();
  auto& c = courseOf(g);
  struct SideCase {
    const std::vector<const Template*>* set;
    std::vector<std::string> params;
  };
  std::map<std::string, Vec4> colourOfKind;
  for (const SideCase& side : {SideCase{&c.Tranbolins, {"TahtaSol", "TahtaOrta", "TahtaSag"}},
                               SideCase{&c.TranbolinsEnemy, {"Left", "Middle", "Right"}}}) {
    std::set<std::string> kinds;
    for (const Template* t : *side.set) {
      ASSERT_NE(t, nullptr);
      SCOPED_TRACE(t->name);
      Entity& b = g.engine.clone(*t, Vec3(0, -100, 0), identityRotation());
      kinds.insert(b.tag());
      auto* a = b.get<Animator>();
      ASSERT_NE(a, nullptr);
      for (const auto& p : side.params) {
        EXPECT_TRUE(a->hasParameter(p)) << p;
      }
      auto* col = b.get<Collider>();
      ASSERT_NE(col, nullptr);
      EXPECT_EQ(col->shape, ColliderShape::Box);
      EXPECT_FALSE(col->isTrigger);
      EXPECT_GE(col->size.x, 3.0f);
      EXPECT_GE(col->size.z, 5.0f);
      EXPECT_EQ(b.get<RigidBody>(), nullptr) << "boards stand still";
      auto* look = b.get<MeshVisual>();
      ASSERT_NE(look, nullptr);
      if (b.tag() != "Untagged") {
        auto [it, fresh] = colourOfKind.emplace(b.tag(), look->color);
        EXPECT_EQ(it->second, look->color) << "a kind looks the same on both sides";
      }
      g.engine.destroy(&b);
    }
    for (const char* kind : {"Untagged", "2x", "Big", "PowerUp"}) {
      EXPECT_EQ(kinds.count(kind), 1u) << kind;
    }
  }
  std::set<std::tuple<float, float, float>> distinct;
  for (auto& [tag, col] : colourOfKind) {
    distinct.insert({col.r, col.g, col.b});
  }
  EXPECT_EQ(distinct.size(), colourOfKind.size()) << "every kind has its own colour";
}

// On start both sides stand laid out: the first trampolines and three boards per side under their
// parents, at the layout's positions, with every field of RandomTranbolin set.
TEST(CourseContent, LevelStartLaysOutBothSidesAtTheLayoutsPositions) {
  Game g(9);
  g.frame();
  auto& c = courseOf(g);
  for (EntityRef* r : {&c.MainAreaCharacter, &c.MainAreaEnemy, &c.FirstArea, &c.Area2, &c.Area3, &c.Area4,
                       &c.FirstAreaEnemy, &c.Area2Enemy, &c.Area3Enemy, &c.Area4Enemy, &c.closedragobj}) {
    EXPECT_TRUE(*r);
  }
  EXPECT_NE(c.FirstTranbolin, nullptr);
  EXPECT_NE(c.EnemyFirstTranbolin, nullptr);
  struct Case {
    const char* parent;
    const char* first;
    Vec3 firstAt;
    Vec3 slots[3];
    SlotId left;
  };
  for (const Case& k : {Case{"MainAreaCharacter",
                             "FirstTranbolin(Clone)",
                             layout::kPlayerFirstArea,
                             {layout::kPlayerLeftSlot, layout::kPlayerMiddleSlot, layout::kPlayerRightSlot},
                             SlotId::PlayerLeft},
                        Case{"MainAreaEnemy",
                             "EnemyFirstTranbolin(Clone)",
                             layout::kEnemyFirstArea,
                             {layout::kEnemyLeftSlot, layout::kEnemyMiddleSlot, layout::kEnemyRightSlot},
                             SlotId::EnemyLeft}}) {
    SCOPED_TRACE(k.parent);
    Entity* parent = g.find(k.parent);
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->children().size(), 4u);
    EXPECT_EQ(parent->children()[0]->name(), k.first);
    EXPECT_EQ(parent->children()[0]->position(), k.firstAt);
    for (int n = 0; n < 3; ++n) {
      Entity* b = c.board(SlotId(int(k.left) + n));
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(parent->children()[size_t(n) + 1], b);
      EXPECT_EQ(b->position(), k.slots[n]);
    }
  }
}

// A trigger slab under the whole level removes what falls; the spinner stands by the ring and turns.
TEST(CourseContent, FallOutZoneLiesUnderEverythingAndTheSpinnerTurns) {
  Game g(1);
  g.frame();
  auto zones = g.scene().componentsOf<Destroyer>();
  ASSERT_FALSE(zones.empty());
  bool under = false;
  for (Destroyer* d : zones) {
    auto* col = d->entity().get<Collider>();
    ASSERT_NE(col, nullptr);
    if (d->entity().name() != "FallOutZone") {
      continue;
    }
    EXPECT_TRUE(col->isTrigger);
    const Vec3 top = d->entity().position() + col->center + Vec3(0, col->size.y * 0.5f, 0);
    const float halfX = col->size.x * 0.5f, halfZ = col->size.z * 0.5f;
    EXPECT_LT(top.y, 0.0f - tuning::kBoardSize.y);
    for (Vec3 p : {layout::kPlayerFirstArea, layout::kEnemyFirstArea, layout::kPlayerLeftSlot, layout::kEnemyRightSlot,
                   Vec3(layout::kRingHalf, 0, layout::kRingHalf)}) {
      EXPECT_TRUE(std::abs(p.x - top.x) < halfX && std::abs(p.z - top.z) < halfZ) << p.x << "," << p.z;
    }
    under = true;
  }
  EXPECT_TRUE(under);

  Rotate* spin = g.scene().first<Rotate>();
  ASSERT_NE(spin, nullptr);
  EXPECT_FALSE(spin->entity().getInChildren<MeshVisual>().empty()) << "something to see turning";
  const float y0 = spin->currentAngle().y;
  g.run(0.5);
  EXPECT_NEAR(spin->currentAngle().y - y0, 50.0f, 1.0f);
}

// Whichever way a body leaves the playable area, fast or slow, up, down or sideways, it meets the
// fall-out zone and goes.
TEST(CourseContent, EveryBodyThatLeavesThePlayableAreaIsRemoved) {
  struct Case {
    const char* name;
    Vec3 from, velocity;
  };
  const float edge = layout::kPlayHalf;
  const Case cases[] = {
      {"drops off the course", Vec3(30, 5, 0), Vec3(0)},
      {"flung sideways", Vec3(0, 20, 0), Vec3(400, 0, 0)},
      {"flung the other way, fast", Vec3(0, 20, 0), Vec3(-3000, 0, 0)},
      {"along z", Vec3(0, 20, 0), Vec3(0, 0, 900)},
      {"back along z", Vec3(0, 20, 0), Vec3(0, 5, -250)},
      {"over a corner", Vec3(0, 20, 0), Vec3(300, 10, 300)},
      {"straight up", Vec3(0, 20, 0), Vec3(0, 2500, 0)},
      {"creeping over the edge", Vec3(edge - 1.0f, 50, edge - 1.0f), Vec3(3, 0, 3)},
      {"falling fast", Vec3(0, 140, 100), Vec3(0, -2000, 0)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Game g(1);
    g.frame();
    Entity& body = g.engine.create("Stray");
    body.setPosition(k.from);
    body.add<RigidBody>(8.0f).setVelocity(k.velocity);
    body.add<Collider>(ColliderShape::Sphere, Vec3(0.35f, 0.0f, 0.0f));
    const EntityRef ref = body;
    EXPECT_TRUE(g.runUntil([&] { return !ref; }, 30.0))
        << "still there at " << ref->position().x << ", " << ref->position().y << ", " << ref->position().z;
  }
}

// closedragobj, shown in flight, is a plain overlay: no press anywhere on screen ever lands on it, so it
// cannot stand between the player and the launch character.
TEST(CourseContent, ClosedragobjNeverTakesAPress) {
  Game g(1);
  g.frame();
  g.shared().RandomTranbolin.closedrag = true;
  g.frame();
  Entity* obj = courseOf(g).closedragobj.get();
  ASSERT_NE(obj, nullptr);
  EXPECT_TRUE(obj->activeInHierarchy());
  EXPECT_EQ(obj->get<Button>(), nullptr);
  const Vec2 screen = g.engine.screenSize();
  for (float x = 0; x <= screen.x; x += 10) {
    for (float y = 0; y <= screen.y; y += 10) {
      Entity* hit = g.engine.buttonAt(Vec2(x, y));
      EXPECT_FALSE(hit && (hit == obj || hit->isDescendantOf(*obj))) << x << "," << y;
    }
  }
}

}  // namespace
