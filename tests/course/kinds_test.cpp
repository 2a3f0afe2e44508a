// The board kinds past the rules' four: the multiplier gate, the shield board and the bumper, on both
// sides, and the typed events they report. Contact hooks are called by hand; the spawners serve in a
// frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "course/Bumper.h"
#include "course/MultiplierGate.h"
#include "course/ShieldBoard.h"
#include "course/Tahta.h"
#include "crowds/CharacterSpawn.h"
#include "crowds/EnemySpawn.h"
#include "flow/EffectEvents.h"
#include "platform/Engine.h"
#include "platform/RigidBody.h"
#include "ring/Shield.h"
#include "tests/support/Game.h"

using namespace bb;

namespace {

// A bare engine with the two spawners and no course: tests build flights and boards by hand, call
// the contact hook themselves, and step a frame when a spawner has to act. What a board does
// inside the hook can be checked at once; what it asks of a spawner shows after the next frame.
struct KindScene {
  Engine engine;
  // Read position in the effect log. It moves on with each events() call, so a later "no events"
  // check sees what was logged since the previous call and not the whole run.
  uint64_t read = 0;

  KindScene() {
    engine.addTemplate(Template{"Rider", [](Entity& r) { r.add<RigidBody>(1.0f); }});
    engine.addScene("Kinds", [](Engine& e) {
      const Template* rider = e.findTemplate("Rider");
      // One template stands in for both sides' clones, so the size of a flight does not depend on
      // which entry a spawner picks.
      e.create("CharacterSpawn").add<CharacterSpawn>().Character2x = rider;
      e.create("EnemySpawn").add<EnemySpawn>().Chars = {rider, rider};
    });
    engine.startScene("Kinds");
    // The spawners' start runs in the first frame, so that frame is spent here, before a test adds
    // its flight or makes a request.
    engine.frame(1.0 / 60.0);
  }
  // A flight of the side: the flying character with `riders` characters on it (the last riding on
  // the one before, as a crowd member's clone may), and a bone that is no character.
  Entity& flight(bool player, int riders) {
    Entity& f = engine.create("Flyer");
    f.setTag(player ? "Player2" : "Enemy2");
    f.add<RigidBody>(1.0f);
    engine.create("Bone", &f);
    Entity* on = &f;
    for (int k = 0; k < riders; ++k) {
      // The last rider hangs on the one before it, but a lone rider sits on the flyer. With 5
      // riders, four are the flyer's children and the fifth is a child of the fourth, so code that
      // looks at direct children alone counts one short.
      Entity& r = engine.create("Rider", k + 1 == riders && k > 0 ? on : &f);
      r.add<RigidBody>(1.0f);
      on = &r;
    }
    return f;
  }
  template <class B>
  B& board(bool player, const char* tag) {
    Entity& b = engine.create("Board");
    b.setTag(tag);
    b.setPosition(Vec3(0.0f, 0.0f, player ? -17.5f : 20.0f));
    auto& k = b.add<B>();
    // No course lays this board out, so its side has to be set by hand before the first contact.
    k.side = player ? Side::Player : Side::Enemy;
    return k;
  }
  // Calls the hook directly, with no physics step. The contact carries the entity alone, so a
  // board that needs the body has to get it from there.
  void touch(Behaviour& board, Entity& e) {
    Collision c;
    c.other = &e;
    board.onCollisionEnter(c);
  }
  std::vector<EffectEvent> events() { return engine.state<EffectLog>().since(read); }
};

TEST(MultiplierGate, MakesTheFlightThreeTimesItselfOnEitherSide) {
  struct Case {
    const char* name;
    bool player;
    int riders;
    int contacts;
    int after;  // the flight's size once served
  };
  // The flyer counts too: 5 riders make a flight of 6, which becomes 18, and three contacts before
  // one frame still give 18. With 59 riders the 60 would become 180 but stop at 120, so the event
  // reports 60 added.
  const Case cases[] = {
      {"player full crowd", true, 5, 1, 18},
      {"enemy short crowd", false, 2, 1, 9},
      {"contacts merge", true, 5, 3, 18},
      {"alone", false, 0, 1, 3},
      {"capped at the largest flight", true, 59, 1, 120},
  };
  for (const Case& c : cases) {
    KindScene s;
    Entity& flyer = s.flight(c.player, c.riders);
    auto& gate = s.board<MultiplierGate>(c.player, "3x");
    ASSERT_EQ(crowdOf(flyer), c.riders + 1) << c.name << ": the bone is no character";
    for (int k = 0; k < c.contacts; ++k) {
      s.touch(gate, flyer);
    }
    EXPECT_EQ(crowdOf(flyer), c.riders + 1) << c.name << ": the spawner serves in its frame";
    s.engine.frame(1.0 / 60.0);
    EXPECT_EQ(crowdOf(flyer), c.after) << c.name;
    const auto e = s.events();
    ASSERT_EQ(e.size(), 1u) << c.name;
    EXPECT_EQ(e[0].effect, Effect::Multiplied) << c.name;
    EXPECT_EQ(e[0].player, c.player) << c.name;
    EXPECT_EQ(e[0].kind, "3x") << c.name;
    EXPECT_EQ(e[0].added, c.after - c.riders - 1) << c.name;
    EXPECT_EQ(e[0].count, c.after) << c.name;
    s.engine.frame(1.0 / 60.0);
    EXPECT_EQ(crowdOf(flyer), c.after) << c.name << ": once served it is done";
    s.touch(gate, flyer);  // the flight bounces and meets the gate again
    s.engine.frame(1.0 / 60.0);
    EXPECT_EQ(crowdOf(flyer), c.after) << c.name << ": a gate grows a flight once";
    EXPECT_TRUE(s.events().empty()) << c.name;
  }
}

TEST(MultiplierGate, AnswersOnlyItsSidesFlight) {
  KindScene s;
  Entity& mine = s.flight(true, 2);
  Entity& theirs = s.flight(false, 2);
  Entity& pad = s.engine.create("Pad");
  pad.setTag("Player");
  pad.add<RigidBody>(1.0f);
  // The pad's tag is "Player", not the "Player2" of a flight, so even a character of the gate's
  // own side must be ignored unless it is flying.
  auto& gate = s.board<MultiplierGate>(true, "3x");
  s.touch(gate, theirs);
  s.touch(gate, pad);
  s.engine.frame(1.0 / 60.0);
  EXPECT_EQ(crowdOf(mine), 3);
  EXPECT_EQ(crowdOf(theirs), 3);
  EXPECT_TRUE(s.events().empty());
}

TEST(ShieldBoard, ShieldsTheFlightAndEveryRiderOnceOnEitherSide) {
  for (const bool player : {true, false}) {
    SCOPED_TRACE(player ? "player" : "enemy");
    KindScene s;
    Entity& flyer = s.flight(player, 5);
    Entity& other = s.flight(!player, 1);
    auto& board = s.board<ShieldBoard>(player, "Shield");
    s.touch(board, other);
    EXPECT_TRUE(s.events().empty()) << "the other side's flight is not shielded";
    EXPECT_FALSE(other.get<Shield>());

    s.touch(board, flyer);
    int shielded = 0;
    // Walks the whole tree, bone included: a shielded bone would make 7, a missed nested rider 5.
    std::vector<Entity*> todo{&flyer};
    while (!todo.empty()) {
      Entity* e = todo.back();
      todo.pop_back();
      if (Shield* sh = e->get<Shield>()) {
        ++shielded;
        EXPECT_EQ(sh->hits, 1);
        EXPECT_EQ(sh->kind, "Shield");
      }
      for (Entity* c : e->children()) {
        todo.push_back(c);
      }
    }
    EXPECT_EQ(shielded, 6) << "the flyer and its five riders, nested too; never a bone";
    auto e = s.events();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].effect, Effect::Shielded);
    EXPECT_EQ(e[0].player, player);
    EXPECT_EQ(e[0].added, 6);

    // No frame runs between the contacts, so both the shields and their event come from the hook
    // itself.
    s.touch(board, flyer);
    EXPECT_TRUE(s.events().empty()) << "a shield is not stacked: one uppercut, however many boards";
  }
}

TEST(Bumper, ThrowsItsSidesFlightOutOverTheNearerEdge) {
  struct Case {
    const char* name;
    bool player;
    float boardX, flyerX;
    float out;  // the knock's side along x
  } cases[] = {
      {"player left slot", true, -4.0f, -3.0f, -1.0f},
      {"player right slot", true, 4.0f, 5.0f, 1.0f},
      {"player middle, came down left", true, 0.0f, -0.4f, -1.0f},
      {"enemy middle, came down right", false, 0.0f, 0.3f, 1.0f},
      {"enemy left slot (its +x)", false, 4.0f, 3.5f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KindScene s;
    Entity& flyer = s.flight(c.player, 3);
    Entity& other = s.flight(!c.player, 1);
    auto& bumper = s.board<Bumper>(c.player, "Bumper");
    bumper.entity().setPosition(bumper.entity().position() + Vec3(c.boardX, 0.0f, 0.0f));
    flyer.setPosition(Vec3(c.flyerX, 1.0f, bumper.entity().position().z));
    // A velocity that is not zero, so a knock wrongly given to this flight would show.
    other.get<RigidBody>()->setVelocity(Vec3(0.0f, 0.0f, 5.0f));
    s.touch(bumper, other);
    EXPECT_EQ(other.get<RigidBody>()->velocity(), Vec3(0.0f, 0.0f, 5.0f)) << "the other side's flight flies on";
    EXPECT_TRUE(s.events().empty());

    s.touch(bumper, flyer);
    // The knock replaces the velocity outright, and its zero z leaves no travel along the course.
    EXPECT_EQ(flyer.get<RigidBody>()->velocity(), Vec3(c.out * bumper.knockSide, bumper.knockUp, 0.0f));
    const auto e = s.events();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].effect, Effect::KnockedOff);
    EXPECT_EQ(e[0].player, c.player);
    EXPECT_EQ(e[0].kind, "Bumper");
    EXPECT_EQ(e[0].count, 4);
  }
}

// In a played level: a flight knocked off falls out of the level, never reaches the ring, and the
// next launch comes as after any fall.
TEST(Bumper, AKnockedOffFlightFallsOutAndTheNextLaunchComes) {
  test::Game g(3);
  g.run(1.0);
  g.play();
  Vec2 px;
  ASSERT_TRUE(g.runUntil([&] { return readyLauncher(g.engine, px) != nullptr; }, 5.0));
  // Every player's board in service becomes a bumper.
  for (Entity* e : g.scene().entities()) {
    const Tahta* t = e->get<Tahta>();
    if (t && t->slot().side == Side::Player) {
      // All three slots get one, so it does not matter which board the launch meets. Boards placed
      // later by a refill have none.
      e->add<Bumper>().side = Side::Player;
    }
  }
  // A reference that turns false once the character is destroyed, which is how the wait below
  // notices the removal; a plain pointer would dangle.
  EntityRef flyer = readyLauncher(g.engine, px);
  // Starts at the log's end, so effects from before the launch are not counted.
  uint64_t read = g.engine.state<EffectLog>().end();
  g.engine.pointerPress(px);
  // The press gets a frame of its own before the pointer moves, and the drag is then held for 0.3
  // s before the release.
  g.frame();
  g.engine.pointerMove(px + Vec2(0.0f, -200.0f));
  g.run(0.3);
  g.engine.pointerRelease(px + Vec2(0.0f, -200.0f));
  bool knocked = false, landed = false;
  ASSERT_TRUE(g.runUntil(
      [&] {
        for (const EffectEvent& e : g.engine.state<EffectLog>().since(read)) {
          // Both flags are gathered on every poll, because the log is read past and the flyer's
          // tag is gone with it by the time the wait ends.
          knocked = knocked || (e.effect == Effect::KnockedOff && e.player);
        }
        landed = landed || (flyer && flyer->compareTag("PlayerFighter"));
        return !flyer;
      },
      10.0))
      << "the knocked flight is removed";
  EXPECT_TRUE(knocked);
  EXPECT_FALSE(landed) << "it never reached the ring";
  EXPECT_TRUE(g.runUntil([&] { return readyLauncher(g.engine, px) != nullptr; }, 3.0)) << "a next launch comes";
}

}  // namespace
