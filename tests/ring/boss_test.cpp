// The boss: an enemy character with BossHealth stands through all but its last landed uppercut,
// keeping its size, and its arrival drops one boss per level into the ring after Play.
#include <gtest/gtest.h>

#include "flow/Outcome.h"
#include "flow/SharedState.h"
#include "ring/BossArrival.h"
#include "ring/BossHealth.h"
#include "tests/ring/Arena.h"

using namespace bb;
using bb::test::Arena;

namespace {

Vec3 ringAt(float x, float z) { return {x, 1.0f, z}; }

// Punches are landed by calling UpperCut directly rather than waiting for the clip, so each call
// is one blow and the count is exact.
TEST(BossHits, AllButTheLastLeaveItStandingAndTheLastRemovesIt) {
  struct Case {
    const char* name;
    int hits;
    float scale;
    int removedBy;  // the landed punch that removes it
  } cases[] = {
      {"five hits", 5, 2.0f, 5},
      {"one hit", 1, 2.0f, 1},
      {"a boss of normal size is no big character", 3, 1.0f, 3},
      {"no hits set counts as one", 0, 2.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arena arena;
    // The cast holds because false asks for the player side, whose behaviour is PLAYERAI; hit and
    // UpperCut are reached through it.
    auto& me = static_cast<PLAYERAI&>(arena.fighter(false, ringAt(0, 0), Vec3(0, 0, 1)));
    Entity& boss = arena.fighter(true, ringAt(0, 2), Vec3(0, 0, 1), "Boss").entity();
    boss.setLocalScale(Vec3(c.scale));
    boss.add<BossHealth>().hits = c.hits;
    const Vec3 where = boss.position();
    // UpperCut acts on the latest ray, so one frame must run first to fill hit.
    arena.frame();
    ASSERT_TRUE(me.hit.any);
    // With five hits, punches 1 to 4 leave 4, 3, 2 and 1; when one punch removes it, the loop is
    // skipped.
    for (int k = 1; k < c.removedBy; ++k) {
      me.UpperCut();
      EXPECT_FALSE(boss.destroyPending()) << "punch " << k;
      // A big opponent without BossHealth would be shrunk to 0.95 by its first punch.
      EXPECT_EQ(boss.localScale(), Vec3(c.scale)) << "a boss keeps its size, punch " << k;
      EXPECT_EQ(boss.get<BossHealth>()->left(), c.removedBy - k);
    }
    arena.frame();
    EXPECT_EQ(arena.live("RedSphere(Clone)"), 0u) << "a hit it stands through leaves no death effect";
    me.UpperCut();
    // Removal is only pending until a frame runs, so the health can still be read below.
    EXPECT_TRUE(boss.destroyPending());
    EXPECT_FLOAT_EQ(boss.get<BossHealth>()->fraction(), 0.0f);
    ASSERT_EQ(arena.live("RedSphere(Clone)"), 1u);
    for (Entity* e : arena.scene().entities()) {
      if (e->name() == "RedSphere(Clone)") {
        EXPECT_EQ(e->position(), where);
      }
    }
  }
}

TEST(BossHits, TheBossPunchesAsAnyEnemyFighterDoes) {
  Arena arena;
  Entity& boss = arena.fighter(true, ringAt(0, 0), Vec3(0, 0, 1), "Boss").entity();
  boss.setLocalScale(Vec3(2.0f));
  boss.add<BossHealth>().hits = 5;
  // Held as an EntityRef because the foe is destroyed during the run; the ref then tests false
  // where a plain reference would dangle.
  EntityRef foe = &arena.fighter(false, ringAt(0, 2), Vec3(0, 0, 1), "Foe").entity();
  foe->get<Animator>()->setFloat("Speed", 0.1f);  // slow, should it turn round
  arena.frames(120);
  EXPECT_FALSE(foe) << "one landed blow removes a player fighter";
  EXPECT_EQ(arena.live("BlueSphere(Clone)"), 1u);
  EXPECT_EQ(boss.get<BossHealth>()->taken(), 0);
}

struct ArrivalArena : Arena {
  BossArrival* arrival = nullptr;
  ArrivalArena() {
    engine.addTemplate(Template{"TestBoss", [](Entity& r) {
                                  r.setTag("EnemyFighter");
                                  r.add<BossHealth>();
                                }});
    arrival = &engine.create("BossArrival").add<BossArrival>();
    // The lookup needs the template registered above.
    arrival->boss = engine.findTemplate("TestBoss");
    arrival->dropAt = Vec3(0, 8, 3);
    arrival->afterPlay = 1.0;
    arrival->hits = 7;
    arrival->scale = 2.5f;
  }
  size_t bosses() { return live("TestBoss(Clone)"); }
};

TEST(BossArrival, DropsOneBossAfterPlayWithItsSizeAndHits) {
  ArrivalArena a;
  // Two seconds at 60 frames a second, twice the delay, so a wait counted from the start instead
  // of from Play would show here.
  a.frames(120);
  EXPECT_EQ(a.bosses(), 0u) << "nothing before Play";
  a.shared().MenuManager.StartGameBool = true;
  // 50 frames are about 0.83 s, short of the 1 s delay; the 20 after them make 1.17 s.
  a.frames(50);
  EXPECT_EQ(a.bosses(), 0u) << "not before its time";
  a.frames(20);
  ASSERT_EQ(a.bosses(), 1u);
  Entity* boss = a.arrival->dropped().get();
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->position(), Vec3(0, 8, 3));
  EXPECT_EQ(boss->localScale(), Vec3(2.5f));
  EXPECT_EQ(boss->get<BossHealth>()->hits, 7);
  // Play again later in the level (a landing sets the flag each time): still one boss.
  a.shared().MenuManager.StartGameBool = false;
  // The flag stays down for two frames so that raising it again is a fresh change.
  a.frames(2);
  a.shared().MenuManager.StartGameBool = true;
  a.frames(180);
  EXPECT_EQ(a.bosses(), 1u);
}

TEST(BossArrival, NoBossOnceTheLevelHasAnOutcome) {
  for (const bool won : {false, true}) {
    SCOPED_TRACE(won ? "won" : "lost");
    ArrivalArena a;
    a.shared().MenuManager.StartGameBool = true;
    // Only 0.17 s of the 1 s wait has passed, so the outcome arrives while the drop is pending.
    a.frames(10);
    // Each pass sets just one of the two flags, so either alone must stop the drop.
    if (won) {
      a.shared().RingScript.GameOver = true;
    } else {
      a.engine.state<LevelOutcome>().decided = true;
    }
    a.frames(120);
    EXPECT_EQ(a.bosses(), 0u);
  }
}

}  // namespace
