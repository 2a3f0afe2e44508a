// Fighters of both sides placed in a bare ring: the target search and steering, the punch and its
// resolution, the recoil countdown, and the bar-step rhythm of a side that holds the ring alone.
// Nothing moves here (no physics), so every distance is exactly the one placed.
#include <gtest/gtest.h>

#include <vector>

#include "content/RingTuning.h"
#include "flow/EffectEvents.h"
#include "flow/SharedState.h"
#include "ring/ClosestGrid.h"
#include "ring/RingBar.h"
#include "ring/Shield.h"
#include "tests/ring/Arena.h"
#include "tests/support/Game.h"

using namespace bb;
using bb::test::Arena;

namespace {

constexpr bool kPlayer = false, kEnemy = true;

Vec3 at(float x, float z) { return {x, 1.0f, z}; }
float angleBetween(Vec3 a, Vec3 b) {
  return std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f));
}

struct SearchCase {
  const char* name;
  bool searcher;                // side of the searching fighter
  std::vector<Vec3> opponents;  // in creation order
  std::vector<int> inactive;    // indices switched off
  int expected;                 // index of the chosen opponent
};

const SearchCase kSearchCases[] = {
    {"closest wins", kPlayer, {at(5, 0), at(0, 3), at(-4, -4)}, {}, 1},
    {"equal distances: the earlier", kPlayer, {at(3, 0), at(-3, 0), at(0, 3), at(0, -3)}, {}, 0},
    {"equal distances, other order", kPlayer, {at(0, -3), at(3, 0), at(-3, 0)}, {}, 0},
    {"inactive opponents are not opponents", kPlayer, {at(1, 0), at(0, 2), at(4, 0)}, {0}, 1},
    {"the enemy side searches the player's", kEnemy, {at(6, 6), at(-2, 2), at(2, -2), at(7, 0)}, {}, 1},
    {"far off the ring", kEnemy, {at(300, 0), at(-200, 10)}, {}, 1},
};

TEST(FighterSearch, ChoosesTheClosestOpponentAndSteersTowardsIt) {
  for (const SearchCase& c : kSearchCases) {
    SCOPED_TRACE(c.name);
    Arena arena;
    Fighter& me = arena.fighter(c.searcher, at(0, 0), Vec3(1, 0, 0), "Me");
    std::vector<Entity*> foes;
    for (const Vec3& p : c.opponents) {
      foes.push_back(&arena.fighter(!c.searcher, p, Vec3(0, 0, 1), "Foe").entity());
    }
    for (int k : c.inactive) {
      foes[size_t(k)]->setActive(false);
    }
    arena.frame();

    NavAgent* agent = me.entity().get<NavAgent>();
    EXPECT_EQ(me.nMesh.get(), agent);
    EXPECT_FLOAT_EQ(agent->speed(), 8.0f);
    EXPECT_TRUE(agent->enabled());
    ASSERT_TRUE(agent->hasDestination());
    EXPECT_EQ(agent->destination(), foes[size_t(c.expected)]->position());
    EXPECT_LT(angleBetween(me.entity().forward(), foes[size_t(c.expected)]->position() - me.entity().position()),
              1e-3f);
    EXPECT_FALSE(Arena::param(me.entity(), "Dance"));
    EXPECT_FALSE(Arena::param(me.entity(), "Walk")) << "a body at rest does not walk";
  }
}

TEST(FighterSearch, ManyFightersPickWhatTheScanPicks) {
  // A crowded ring with ties on a lattice: every fighter's destination is the scan's choice.
  Arena arena;
  std::vector<Fighter*> players, enemies;
  for (int k = 0; k < 300; ++k) {
    const float x = float(k % 17) - 8.0f, z = float(k / 17 % 17) - 8.0f;
    (k % 2 ? enemies : players).push_back(&arena.fighter(k % 2 == 1, at(x * 0.5f, z), Vec3(0, 0, 1)));
  }
  arena.frame();
  auto check = [&](const std::vector<Fighter*>& side, const std::vector<Fighter*>& foes) {
    std::vector<Vec3> pos;
    for (Fighter* f : foes) {
      // NOLINTNEXTLINE(performance-inefficient-vector-operation): a handful of items
      pos.push_back(f->entity().position());
    }
    for (Fighter* f : side) {
      const int k = ClosestGrid::scan(pos, f->entity().position());
      ASSERT_GE(k, 0);
      ASSERT_EQ(f->entity().get<NavAgent>()->destination(), pos[size_t(k)]);
    }
  };
  check(players, enemies);
  check(enemies, players);
}

TEST(FighterSearch, TheRayLooksAlongTheTurnJustMade) {
  Arena arena;
  Fighter& me = arena.fighter(kPlayer, at(0, 0), Vec3(1, 0, 0));
  arena.fighter(kEnemy, at(0, 2), Vec3(0, 0, -1));
  arena.frame();
  EXPECT_TRUE(Arena::param(me.entity(), "UpperCut")) << "facing +x, turned to the opponent, then the ray";
  EXPECT_TRUE(static_cast<PLAYERAI&>(me).hit.any);
}

// Sibling behaviours of one character answer one after the other within a frame, with one ray per
// character and fixed step between them (nothing moves between steps); one that runs from a new spot
// chooses afresh.
TEST(FighterSearch, SiblingBehavioursShareOneRayPerStepAndChooseFromWhereTheyStand) {
  Arena arena;
  Fighter& first = arena.fighter(kPlayer, at(0, 0), Vec3(1, 0, 0));
  Fighter& second = first.entity().add<PLAYERAI>();
  Entity& ahead = arena.fighter(kEnemy, at(0, 2), Vec3(0, 0, -1)).entity();
  Entity& aside = arena.fighter(kEnemy, at(6, 0), Vec3(0, 0, -1)).entity();
  auto& rays = *arena.engine.system<test::SphereRays>();
  const uint64_t steps0 = arena.engine.time().fixedSteps;
  const int casts0 = rays.casts;
  arena.frames(12);
  EXPECT_EQ(static_cast<PLAYERAI&>(first).hit.entity.get(), &ahead);
  EXPECT_EQ(static_cast<PLAYERAI&>(second).hit.entity.get(), &ahead);
  const uint64_t steps = arena.engine.time().fixedSteps - steps0;
  ASSERT_GT(steps, 0u);
  EXPECT_LE(uint64_t(rays.casts - casts0), 3 * (steps + 1)) << "three characters, one ray each per step";
  // Moved between the two within one frame, the second chooses from where it stands now.
  first.FindClosestEnemy();
  first.entity().setPosition(at(5, 0));
  second.FindClosestEnemy();
  EXPECT_EQ(first.entity().get<NavAgent>()->destination(), aside.position());
}

// A sibling skips the steering that its character already has from the first this frame; what game
// code changed in between (the target, the turn, the agent) it steers anew, as the first would.
TEST(FighterSearch, ASiblingSteersAnewWhatChangedSinceTheFirst) {
  struct Change {
    const char* name;
    void (*apply)(Entity& me, Entity& foe, NavAgent& agent);
  };
  const Change kChanges[] = {
      {"the target moved", [](Entity&, Entity& foe, NavAgent&) { foe.setPosition(at(1, 3)); }},
      {"the character was turned",
       [](Entity& me, Entity&, NavAgent&) { me.setRotation(lookRotation(Vec3(-1, 0, 0), Vec3(0, 1, 0))); }},
      {"the destination was moved", [](Entity&, Entity&, NavAgent& a) { a.setDestination(at(-4, -4)); }},
      {"the speed was changed", [](Entity&, Entity&, NavAgent& a) { a.setSpeed(1.0f); }},
  };
  for (const Change& c : kChanges) {
    SCOPED_TRACE(c.name);
    Arena arena;
    Fighter& first = arena.fighter(kPlayer, at(0, 0), Vec3(1, 0, 0));
    Fighter& second = first.entity().add<PLAYERAI>();
    Entity& foe = arena.fighter(kEnemy, at(0, 2), Vec3(0, 0, -1)).entity();
    arena.frame();
    NavAgent& agent = *first.entity().get<NavAgent>();
    first.FindClosestEnemy();
    c.apply(first.entity(), foe, agent);
    second.FindClosestEnemy();
    EXPECT_EQ(agent.destination(), foe.position());
    EXPECT_FLOAT_EQ(agent.speed(), 8.0f);
    EXPECT_TRUE(agent.enabled());
    EXPECT_LT(angleBetween(first.entity().forward(), foe.position() - first.entity().position()), 1e-3f);
  }
}

TEST(FighterSearch, OnlyAnOpponentInFrontWithinThreeStartsAPunch) {
  struct Case {
    const char* name;
    Vec3 other;
    bool opponent;
    bool punch;
  } cases[] = {
      {"opponent in front", at(0, 2.5f), true, true},
      {"opponent beyond the ray", at(0, 3.5f), true, false},
      {"teammate in front", at(0, 1.5f), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arena arena;
    Fighter& me = arena.fighter(kPlayer, at(0, 0), Vec3(0, 0, 1));
    if (c.opponent) {
      arena.fighter(kEnemy, c.other, Vec3(0, 0, -1));
    } else {
      arena.fighter(kPlayer, c.other, Vec3(0, 0, 1));
      arena.fighter(kEnemy, at(0, 6), Vec3(0, 0, -1));  // something to fight, behind the teammate
    }
    arena.frame();
    EXPECT_EQ(Arena::param(me.entity(), "UpperCut"), c.punch);
  }
}

TEST(FighterPunch, ALandedPunchRemovesTheOpponentAndLeavesOneDeathEffect) {
  for (const bool side : {kPlayer, kEnemy}) {
    SCOPED_TRACE(side == kPlayer ? "player punches" : "enemy punches");
    Arena arena;
    Fighter& me = arena.fighter(side, at(0, 0), Vec3(0, 0, 1), "Me");
    Entity& foe = arena.fighter(!side, at(0, 2), Vec3(0, 0, 1), "Foe").entity();  // facing away: only one punches
    foe.get<Animator>()->setFloat("Speed", 0.1f);  // and slow, should it turn round: the sides' blows differ in time
    EntityRef foeRef = foe;
    const Vec3 where = foe.position();
    const char* effect = side == kPlayer ? "RedSphere(Clone)" : "BlueSphere(Clone)";
    int frames = 0;
    while (foeRef && frames < 120) {
      arena.frame();
      ++frames;
    }
    ASSERT_FALSE(foeRef) << "the opponent is removed within a clip";
    // The blow lands at its clip time, the clip starting in the first frame.
    EXPECT_NEAR(frames / 60.0, side == kPlayer ? tuning::kUpperCutLands : tuning::kEnemyUpperCutLands, 2.0 / 60.0);
    ASSERT_EQ(arena.live(effect), 1u);
    for (Entity* e : arena.scene().entities()) {
      if (e->name() == effect) {
        EXPECT_EQ(e->position(), where);
        EXPECT_EQ(e->tag(), side == kPlayer ? "RedSphere" : "BlueSphere");
      }
    }
    arena.frame();
    EXPECT_TRUE(Arena::param(me.entity(), "Dance")) << "alone now";
  }
}

TEST(FighterPunch, BigOpponentsAreShrunkFirst) {
  struct Case {
    float scale;
    int punchesToRemove;
  } cases[] = {{1.0f, 1}, {0.95f, 1}, {1.3f, 2}, {1.0001f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    Arena arena;
    auto& me = static_cast<PLAYERAI&>(arena.fighter(kPlayer, at(0, 0), Vec3(0, 0, 1)));
    Entity& foe = arena.fighter(kEnemy, at(0, 2), Vec3(0, 0, 1)).entity();
    foe.setLocalScale(Vec3(c.scale, 1.0f, 1.0f));
    arena.frame();
    ASSERT_TRUE(me.hit.any);
    for (int k = 1; k <= c.punchesToRemove; ++k) {
      ASSERT_FALSE(foe.destroyPending()) << "punch " << k;
      me.UpperCut();
      if (k < c.punchesToRemove) {
        EXPECT_EQ(foe.localScale(), Vec3(0.95f)) << "every axis";
      }
    }
    EXPECT_TRUE(foe.destroyPending());
    arena.frame();
    EXPECT_EQ(arena.live("RedSphere(Clone)"), 1u);
  }
}

// A shield board's shield takes one landed punch in place of its fighter, of either side, before a
// big one is shrunk; the punch that spends it is reported for the look and the sound.
TEST(FighterPunch, AShieldTakesOnePunchFirst) {
  struct Case {
    bool puncher;
    float scale;
    int punchesToRemove;
  } cases[] = {{kPlayer, 1.0f, 2}, {kEnemy, 1.0f, 2}, {kPlayer, 1.3f, 3}, {kEnemy, 1.3f, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.puncher == kPlayer ? "player" : "enemy") + " punches, scale " + std::to_string(c.scale));
    Arena arena;
    Fighter& me = arena.fighter(c.puncher, at(0, 0), Vec3(0, 0, 1));
    Entity& foe = arena.fighter(!c.puncher, at(0, 2), Vec3(0, 0, 1)).entity();
    foe.setLocalScale(Vec3(c.scale, 1.0f, 1.0f));
    foe.add<Shield>(1, "Shield");
    arena.frame();
    ASSERT_TRUE(me.latestHit().any);
    uint64_t read = 0;
    for (int k = 1; k <= c.punchesToRemove; ++k) {
      ASSERT_FALSE(foe.destroyPending()) << "punch " << k;
      me.resolveUpperCut();
      const auto events = arena.engine.state<EffectLog>().since(read);
      if (k == 1) {
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].effect, Effect::ShieldBroken);
        EXPECT_EQ(events[0].player, c.puncher == kEnemy) << "the shielded fighter's side";
        EXPECT_EQ(foe.localScale().x, c.scale) << "the shield took it all";
      } else {
        EXPECT_TRUE(events.empty()) << "punch " << k << ": the shield is spent";
      }
    }
    EXPECT_TRUE(foe.destroyPending());
  }
}

TEST(FighterPunch, TheLatestRayDecides) {
  // A teammate stepped in: nothing happens and the punch goes on.
  {
    Arena arena;
    auto& me = static_cast<PLAYERAI&>(arena.fighter(kPlayer, at(0, 0), Vec3(0, 0, 1)));
    Entity& mate = arena.fighter(kPlayer, at(0, 1.5f), Vec3(0, 0, 1)).entity();
    arena.fighter(kEnemy, at(0, 2.5f), Vec3(0, 0, -1));
    arena.frame();
    me.entity().get<Animator>()->setBool("UpperCut", true);
    me.UpperCut();
    EXPECT_FALSE(mate.destroyPending());
    EXPECT_TRUE(Arena::param(me.entity(), "UpperCut"));
    EXPECT_EQ(arena.live("RedSphere(Clone)"), 0u);
  }
  // The ray hit nothing: the punch ends.
  {
    Arena arena;
    auto& me = static_cast<PLAYERAI&>(arena.fighter(kPlayer, at(0, 0), Vec3(1, 0, 0)));
    arena.fighter(kEnemy, at(0, 5), Vec3(0, 0, -1));
    arena.frame();
    me.entity().get<Animator>()->setBool("UpperCut", true);
    me.UpperCut();
    EXPECT_FALSE(Arena::param(me.entity(), "UpperCut"));
  }
  // The opponent it hit is gone by the time the blow lands.
  {
    Arena arena;
    auto& me = static_cast<PLAYERAI&>(arena.fighter(kPlayer, at(0, 0), Vec3(0, 0, 1)));
    Entity& foe = arena.fighter(kEnemy, at(0, 2), Vec3(0, 0, -1)).entity();
    arena.frame();
    arena.engine.destroy(&foe);
    arena.frame();
    me.UpperCut();
    EXPECT_FALSE(Arena::param(me.entity(), "UpperCut"));
    EXPECT_EQ(arena.live("RedSphere(Clone)"), 0u);
  }
}

TEST(FighterPunch, TwoBehavioursOnOneFighterResolveEachPunchTwice) {
  // An "Enemy2" arrival carries two Enemy behaviours; both hear the clip's event.
  for (const float scale : {1.0f, 1.3f}) {
    SCOPED_TRACE(scale);
    Arena arena;
    Entity& me = arena.fighter(kEnemy, at(0, 0), Vec3(0, 0, 1)).entity();
    me.add<Enemy>();
    Entity& foe = arena.fighter(kPlayer, at(0, 2), Vec3(0, 0, 1)).entity();
    foe.setLocalScale(Vec3(scale));
    arena.frame();
    me.sendEvent("UpperCutEnemy");
    EXPECT_TRUE(foe.destroyPending()) << "a big one is shrunk and removed by the same punch";
    arena.frame();
    EXPECT_EQ(arena.live("BlueSphere(Clone)"), scale > 1.0f ? 1u : 2u);
  }
}

struct RecoilTest : ::testing::Test {
  Arena arena;
  Fighter* me = nullptr;
  Entity* foe = nullptr;
  Entity* mate = nullptr;
  void SetUp() override {
    me = &arena.fighter(kPlayer, at(0, 0), Vec3(0, 0, 1));
    foe = &arena.fighter(kEnemy, at(0, 0.7f), Vec3(0, 0, -1)).entity();
    mate = &arena.fighter(kPlayer, at(0.7f, 0), Vec3(0, 0, 1)).entity();
    arena.frame();
    arena.engine.time().inFixedStep = true;  // contact reports come inside the fixed step
  }
  void TearDown() override { arena.engine.time().inFixedStep = false; }
  void stay(Entity* other) { me->onCollisionStay(Collision{other, other->get<Collider>(), other->get<RigidBody>()}); }
  Vec3 force() { return me->entity().get<RigidBody>()->pendingForce(); }
  static int reportsUntilPush() {
    float t = 2.0f;
    int n = 1;
    for (; t > 0.0f; ++n) {
      t -= 0.02f;
    }
    return n;
  }
};

TEST_F(RecoilTest, PushesBackOnceAfterTwoSecondsOfContactWithOpponents) {
  const int n = reportsUntilPush();
  EXPECT_GE(n, 101);
  EXPECT_LE(n, 102);
  for (int k = 1; k < n; ++k) {
    stay(foe);
    ASSERT_EQ(force(), Vec3(0.0f)) << "report " << k;
    if (k % 10 == 0) {
      stay(mate);  // teammates do not count
    }
  }
  stay(foe);
  const Vec3 f = force();
  EXPECT_LT(glm::distance(f, -me->entity().forward() * 2500.0f), 1e-2f);
  EXPECT_FLOAT_EQ(me->time, 2.0f);
}

TEST_F(RecoilTest, TheCountdownSurvivesTheEndOfAContactAndRunsPerReport) {
  for (int k = 0; k < 30; ++k) {
    stay(foe);
  }
  const float left = me->time;
  me->onCollisionExit(Collision{foe});
  EXPECT_EQ(me->time, left);
  // Two opponents touching report twice a step: the countdown runs twice as fast.
  Entity* second = &arena.fighter(kEnemy, at(-0.7f, 0), Vec3(0, 0, 1)).entity();
  for (int k = 0; k < 40; ++k) {
    stay(foe);
    stay(second);
  }
  EXPECT_NE(force(), Vec3(0.0f));
}

TEST(FighterContact, OnlyThePlayersFightersStopThePunchWhenAContactEnds) {
  for (const bool side : {kPlayer, kEnemy}) {
    Arena arena;
    Fighter& me = arena.fighter(side, at(0, 0));
    Entity& floor = arena.engine.create("Floor");
    me.entity().get<Animator>()->setBool("UpperCut", true);
    me.onCollisionExit(Collision{&floor});
    EXPECT_EQ(Arena::param(me.entity(), "UpperCut"), side == kEnemy);
  }
}

// Frames (from the first) in which a side's bar step was requested, consuming each request as the
// bars would.
std::vector<int> requestFrames(Arena& arena, bool enemy, int frames) {
  std::vector<int> out;
  for (int f = 0; f < frames; ++f) {
    arena.frame();
    bool& req = enemy ? arena.shared().RingBar.Barboolenemy : arena.shared().RingBar.Barboolchar;
    if (req) {
      out.push_back(f);
    }
    req = false;
  }
  return out;
}

TEST(FighterAlone, DancesAndRequestsOneBarStepEveryThirtyOneFrames) {
  for (const bool side : {kPlayer, kEnemy}) {
    for (const int crowd : {1, 4}) {
      SCOPED_TRACE(std::string(side ? "enemy" : "player") + " x" + std::to_string(crowd));
      Arena arena;
      arena.shared().RingBar.barboolhavaifısek = side == kEnemy;  // the enemy leaves it alone
      std::vector<Fighter*> us;
      for (int k = 0; k < crowd; ++k) {
        // NOLINTNEXTLINE(performance-inefficient-vector-operation): a handful of items
        us.push_back(&arena.fighter(side, at(float(k), 0)));
      }
      arena.frame();
      for (Fighter* f : us) {
        EXPECT_TRUE(Arena::param(f->entity(), "Dance"));
        EXPECT_FALSE(f->entity().get<NavAgent>()->enabled());
      }
      EXPECT_TRUE(arena.shared().RingBar.barboolhavaifısek);
      const FighterShared& flags = side ? arena.shared().Enemy : arena.shared().PLAYERAI;
      EXPECT_TRUE(flags.barbooldelay);
      EXPECT_EQ(arena.engine.liveRoutines(), 1u) << "one routine whatever the crowd";
      const std::vector<int> at = requestFrames(arena, side, 200);
      ASSERT_GE(at.size(), 6u);
      // Started in frame 0, the 0.5 s wait ends in frame 30; the next routine starts one frame later.
      EXPECT_EQ(at[0], 29);
      for (size_t k = 1; k < at.size(); ++k) {
        EXPECT_EQ(at[k] - at[k - 1], 31);
      }
      EXPECT_LE(arena.engine.liveRoutines(), 1u);
      EXPECT_FALSE((side ? arena.shared().PLAYERAI : arena.shared().Enemy).barbooldelay)
          << "the other side's own flags";
    }
  }
}

TEST(FighterAlone, AnArrivingOpponentStopsNewStepsButTheWaitingOneStillComes) {
  Arena arena;
  arena.fighter(kPlayer, at(0, 0));
  arena.frames(10);
  EXPECT_TRUE(arena.shared().RingBar.barboolhavaifısek);
  arena.fighter(kEnemy, at(5, 5), Vec3(0, 0, -1));
  arena.frame();
  EXPECT_FALSE(arena.shared().PLAYERAI.barbooldelay);
  EXPECT_FALSE(arena.shared().PLAYERAI.barbool);
  EXPECT_FALSE(arena.shared().RingBar.barboolhavaifısek) << "the fireworks are called off";
  const std::vector<int> at = requestFrames(arena, kPlayer, 120);
  EXPECT_EQ(at, (std::vector<int>{19})) << "the routine that was waiting delivers its one step";
}

TEST(FighterAlone, ABriefOpponentLeavesOneRhythm) {
  // A wait is under way when an opponent comes and goes; the wait still delivers its step, and the
  // side goes on at one step per 31 frames (not two interleaved rhythms at twice the rate).
  Arena arena;
  arena.fighter(kPlayer, at(0, 0));
  arena.frames(5);  // frames 0..4: the wait started in frame 0
  Entity& foe = arena.fighter(kEnemy, at(6, 6), Vec3(0, 0, -1)).entity();
  arena.frames(3);  // frames 5..7 see it
  arena.engine.destroy(&foe);
  arena.frame();  // frame 8: it goes at the end; frame 9 starts the next wait
  const std::vector<int> at = requestFrames(arena, kPlayer, 100);
  // Frame numbers from frame 9 on: the old wait delivers in frame 30, the new one in 39, 70, 101, ...
  EXPECT_EQ(at, (std::vector<int>{30 - 9, 39 - 9, 70 - 9, 101 - 9}));
  EXPECT_LE(arena.engine.liveRoutines(), 1u);
}

TEST(FighterAlone, AWaitCutShortByItsFightersEndHandsTheRhythmOn) {
  // The fighter whose wait is pending goes (a fall-out, a deactivation): the side, alone, goes on
  // scoring with the fighters it has left or gets later, instead of freezing its bar for good.
  enum class End { Destroyed, Deactivated };
  for (const bool side : {kPlayer, kEnemy}) {
    for (const End end : {End::Destroyed, End::Deactivated}) {
      for (const bool teammate : {true, false}) {
        SCOPED_TRACE(std::string(side ? "enemy" : "player") + (end == End::Destroyed ? " destroyed" : " deactivated") +
                     (teammate ? ", teammate stays" : ", teammate comes later"));
        Arena arena;
        Entity& first = arena.fighter(side, at(0, 0)).entity();
        if (teammate) {
          arena.fighter(side, at(1, 0));
        }
        arena.frames(5);
        if (end == End::Destroyed) {
          arena.engine.destroy(&first);
        } else {
          first.setActive(false);
        }
        arena.frame();
        if (!teammate) {
          arena.fighter(side, at(1, 0));
        }
        const std::vector<int> at = requestFrames(arena, side, 100);
        ASSERT_EQ(at.size(), 3u);
        EXPECT_LE(at[0], 30) << "the next wait starts at once";
      }
    }
  }
}

TEST(FighterAlone, AReloadDuringAWaitLeavesTheNextLevelFree) {
  test::Game game;
  game.frame();
  auto lone = [&] {
    Entity& e = game.engine.create("Lone");
    e.setTag("PlayerFighter");
    e.add<PLAYERAI>();
    e.add<NavAgent>();
  };
  lone();
  game.frames(5);
  ASSERT_TRUE(game.shared().PLAYERAI.barbooldelay);
  game.menu().Retry();
  game.frames(2);
  EXPECT_EQ(game.engine.sceneName(), kLevelScene);
  EXPECT_FALSE(game.shared().PLAYERAI.barbooldelay);
  lone();
  game.run(3.0);
  EXPECT_GT(game.scene().first<RingBar>()->mavıcan, 50) << "a side alone in the new level scores at once";
}

TEST(FighterSearch, MissingAgentEndsTheSearch) {
  Arena arena;
  Entity& e = arena.character(kPlayer, at(0, 0));
  auto& me = e.add<PLAYERAI>();
  arena.fighter(kEnemy, at(0, 2), Vec3(0, 0, -1));
  arena.frame();
  EXPECT_FALSE(me.nMesh);
  EXPECT_FALSE(me.hit.any) << "no ray without an agent to steer";
  EXPECT_FALSE(Arena::param(e, "UpperCut"));
  EXPECT_FALSE(arena.shared().PLAYERAI.barbool);
}

}  // namespace
