// The enemy side: EnemySpawn's rhythm (steps paced by SpawnBir .. SpawnBes, every character counted
// for the launch decision), EnemyAI's draws, launch, retag, halt and relaunch delay, its failure
// cases, and the enemy doubling.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "tests/crowds/CrowdScene.h"

using namespace bb;
using bb::test::CrowdScene;

namespace {

struct EnemyTest : ::testing::Test {
  CrowdScene game;
  // EnemyAI clears its flags on start, so the tests arm it after the first frame.
  void SetUp() override { game.frame(); }
  // `i` and the step flags here belong to the spawner, while the count of spawned characters is
  // kept in the launcher's state.
  EnemySpawnShared& spawn() { return game.shared().EnemySpawn; }
  EnemyAIShared& ai() { return game.shared().EnemyAI; }
  // Two separate switches: the first lets the spawner begin a sequence, the second lets the
  // launcher draw a count and launch. Tests that set only the first get a full crowd that stays on
  // its pad.
  void play() {
    game.shared().MenuManager.StartGameBool = true;
    ai().enemyjump = true;
  }
  // Fixes the target count of the current sequence instead of drawing it.
  void target(int n) {
    // Marks the draw as already made, so the launcher keeps the number set below. It holds for one
    // launch; the next sequence draws its own.
    ai().randcont = true;
    game.ai().rand = n;
  }
  size_t count(std::string_view name) { return game.named(name, "Enemy").size(); }
  size_t enemyCharacters() {
    size_t c = 0;
    for (Entity* e : game.scene().entities()) {
      // Matches launched characters as well, since "Enemy2" has the same prefix; doubling clones
      // are left out by name.
      if (!e->destroyPending() && e->tag().starts_with("Enemy") && e->name().starts_with("Char")) {
        ++c;
      }
    }
    return c;
  }
  size_t taggedEnemy2() {
    size_t c = 0;
    for (Entity* e : game.scene().entities()) {
      c += e->tag() == "Enemy2" ? 1 : 0;
    }
    return c;
  }
};

TEST_F(EnemyTest, StepsFireWhenTheRoutineOfTheStepBeforeHasRaisedTheCounter) {
  game.shared().MenuManager.StartGameBool = true;  // launcher not armed: the sequence runs to its end
  std::vector<int> firedAt, raisedAt;
  for (int frame = 0; frame < 30; ++frame) {
    // The counter is compared across the frame because it is raised by a routine, after the
    // behaviours have run their updates.
    const int before = spawn().i;
    game.frame(0.5);
    if (spawn().i != before) {
      raisedAt.push_back(frame);
    }
    while (firedAt.size() < 6 && game.character(int(firedAt.size()), "Enemy")) {
      firedAt.push_back(frame);
    }
  }
  // SpawnBir waits 1.5 s from the step at t 0.5 and raises i at the end of the frame at t 2.0.
  EXPECT_EQ(firedAt, (std::vector<int>{0, 4, 8, 12, 16, 20}));
  // Five entries for six steps, as the last step starts no routine.
  EXPECT_EQ(raisedAt, (std::vector<int>{3, 7, 11, 15, 19}));
}

TEST_F(EnemyTest, FullSequenceRotationParentsCountAndIndicator) {
  game.shared().MenuManager.StartGameBool = true;
  game.frame();
  Entity* launch = game.character(0, "Enemy");
  ASSERT_TRUE(launch);
  // Only the first spawn point is turned by 180 degrees; the others keep the default rotation.
  const Quat facing = fromEuler(test::kEnemyFirstEuler);
  EXPECT_LT(
      glm::distance(glm::vec4(launch->rotation().x, launch->rotation().y, launch->rotation().z, launch->rotation().w),
                    glm::vec4(facing.x, facing.y, facing.z, facing.w)),
      1e-5f);
  EXPECT_EQ(launch->parent(), nullptr);
  EXPECT_TRUE(game.bar("EnemyCircle"));
  // The character is counted for the launch decision in the frame it appears, ahead of the
  // spawner's own counter.
  EXPECT_EQ(ai().Spawnedchar, 1);
  EXPECT_EQ(spawn().i, 0) << "the step does not raise the counter itself";
  for (int n = 1; n < 6; ++n) {
    // A step needs 1.5 s plus one frame, so the limit leaves a little more than that.
    ASSERT_TRUE(game.runUntil([&] { return game.character(n, "Enemy") != nullptr; }, 1.6 + 1.0 / 30.0)) << n;
    Entity* member = game.character(n, "Enemy");
    EXPECT_EQ(member->parent(), launch);
    EXPECT_LT(glm::distance(member->position(), test::enemyPoint(n)), 1e-4f);
    EXPECT_LT(std::abs(glm::dot(member->rotation(), facing)) - 1.0f, 1e-5f)
        << "every clone faces like CharsPosition[0]";
    EXPECT_EQ(ai().Spawnedchar, n + 1);
    EXPECT_EQ(game.bar("EnemyCircle"), n < 5);
  }
  game.run(10.0);
  EXPECT_EQ(enemyCharacters(), 6u);
  EXPECT_EQ(spawn().i, 5) << "the last step starts no routine";
  EXPECT_EQ(ai().Spawnedchar, 6);
}

TEST_F(EnemyTest, LaunchAfterTheTargetCountHaltsRetagsAndPushes) {
  // Three characters, Char0 to Char2, so the launch must come in the frame that spawns Char2.
  target(3);
  play();
  ASSERT_TRUE(game.runUntil([&] { return game.character(2, "Enemy") != nullptr; }, 5.0));
  Entity* launched = game.character(0, "Enemy");
  EXPECT_EQ(launched->tag(), "Enemy2") << "launched in the frame Char2 is counted";
  // Read right after the launching frame, while the force is still waiting to be applied.
  const Vec3 force = launched->get<RigidBody>()->pendingForce();
  EXPECT_EQ(force.y, 2000.0f);
  // Negative z points from the enemy's pad at z 40 towards the player's at z -40.
  EXPECT_EQ(force.z, -2500.0f);
  // The direction is still drawn at random, as only the count was fixed, so each of the three
  // values is accepted.
  EXPECT_TRUE(force.x == 1500.0f || force.x == 0.0f || force.x == -1500.0f) << force.x;
  EXPECT_EQ(launched->children().size(), 2u);
  EXPECT_EQ(ai().Spawnedchar, 0);
  EXPECT_FALSE(ai().enemyjump);
  // The flag stays set although the target is back to 0, which holds off the next draw until the
  // relaunch delay has passed.
  EXPECT_TRUE(ai().randcont);
  EXPECT_EQ(game.ai().rand, 0);
  EXPECT_EQ(game.ai().possi, 0);
  // The launch marks the six steps as done, which stops the spawner at the size the crowd has.
  for (int k = 1; k <= 6; ++k) {
    EXPECT_TRUE(spawn().step(k)) << k;
  }
  EXPECT_FALSE(game.bar("EnemyCircle"));
  const double launchedAt = game.engine.time().time;

  // A gate passed before SpawnUc runs out doubles with i 2, after it with i 3.
  spawn().EnemyLeftChar2x = true;
  game.frame();
  // The counter is still 2, so the left gate clones entries 0 to 2.
  EXPECT_EQ(game.clonesOf("E1").size(), 3u);
  // The launch does not cancel the routine started by Char2's step: it still runs out and raises
  // the counter, although no step follows.
  ASSERT_TRUE(game.runUntil([&] { return spawn().i == 3; }, 1.6));
  EXPECT_EQ(count("Char3"), 0u) << "the halted sequence spawns nothing more";
  spawn().EnemyRightChar2x = true;
  game.frame();
  // Four more, for entries 0 to 3, on top of the first three.
  EXPECT_EQ(game.clonesOf("E1").size(), 7u);
  for (Entity* c : game.clonesOf("E1")) {
    EXPECT_EQ(c->parent(), launched);
  }

  // 4 s after the launch: a new sequence and a new draw, the launched crowd untouched.
  ASSERT_TRUE(game.runUntil([&] { return count("Char0") == 2; }, 4.1));
  EXPECT_NEAR(game.engine.time().time - launchedAt, 4.0, 2.0 / 60.0 + 1e-6);
  EXPECT_TRUE(ai().randcont);
  EXPECT_GE(game.ai().rand, 1);
  EXPECT_LE(game.ai().rand, 6);
  EXPECT_EQ(ai().Spawnedchar, 1);
  EXPECT_EQ(launched->tag(), "Enemy2");
  // The lookup returns the newer of the two, which has not launched yet.
  EXPECT_EQ(game.character(0, "Enemy")->tag(), "Enemy");
}

TEST_F(EnemyTest, DrawnCountsDecideTheCrowdAndTheTimingAcrossSeeds) {
  std::set<int> counts;
  std::set<float> sideways;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    // The engine's generator is the only source: first the count, then the direction.
    Random reference(seed);
    // The upper bound is exclusive: 1 to 6 for the count here, and 0 to 2 for the direction below.
    const int drawn = reference.range(1, 7);
    const int possi = reference.range(0, 3);
    CrowdScene g(seed);
    g.frame();
    g.shared().MenuManager.StartGameBool = true;
    g.shared().EnemyAI.enemyjump = true;
    double firstAt = -1.0;
    Entity* launched = nullptr;
    // The longest case, a count of 6, takes five steps of about 1.52 s, or some 7.6 s, and fits
    // into these ten seconds.
    for (int f = 0; f < 60 * 10 && !launched; ++f) {
      g.frame();
      // With a count of 1 the character is retagged "Enemy2" in its first frame; the prefix match
      // still finds it, so the start time is recorded.
      if (firstAt < 0 && g.character(0, "Enemy")) {
        firstAt = g.engine.time().time;
      }
      for (Entity* e : g.scene().entities()) {
        if (e->tag() == "Enemy2") {
          launched = e;
        }
      }
    }
    ASSERT_TRUE(launched) << "seed " << seed;
    counts.insert(drawn);
    // The launch character itself is part of the count, so a count of 4 means three children.
    EXPECT_EQ(launched->children().size(), size_t(drawn - 1)) << "seed " << seed;
    // Each step comes 1.5 s plus one frame after the one before.
    EXPECT_NEAR(g.engine.time().time - firstAt, (drawn - 1) * (1.5 + 1.0 / 60.0), 1e-6) << "seed " << seed;
    const Vec3 force = launched->get<RigidBody>()->pendingForce();
    EXPECT_EQ(force, EnemyAI::launchForce(possi)) << "seed " << seed;
    sideways.insert(force.x);
  }
  // Shows that the 40 seeds cover the whole range, so that neither end of it goes untested.
  EXPECT_EQ(counts, (std::set<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(sideways, (std::set<float>{-1500.0f, 0.0f, 1500.0f})) << "straight, and veering either way on x";
}

TEST_F(EnemyTest, TargetOneLaunchesTheLaunchCharacterAloneInItsOwnFrame) {
  // The count already matches when Char0 is spawned. The launcher runs after the spawner within a
  // frame, so the launch falls into that same frame.
  target(1);
  play();
  game.frame();
  Entity* c0 = game.character(0, "Enemy");
  ASSERT_TRUE(c0);
  EXPECT_EQ(c0->tag(), "Enemy2");
  // Shorter than the 4 s relaunch delay, so a single character is expected at the end; a longer
  // run would see the next sequence begin.
  game.run(3.0);
  EXPECT_TRUE(c0->children().empty());
  EXPECT_EQ(enemyCharacters(), 1u);
}

TEST_F(EnemyTest, BeforePlayNothingIsDrawnOrLaunched) {
  game.shared().MenuManager.StartGameBool = true;  // the spawner runs, the launcher is not armed
  // A full sequence takes about 7.6 s, so the crowd has been complete for a while when the checks
  // run.
  game.run(12.0);
  EXPECT_FALSE(ai().randcont);
  EXPECT_EQ(game.ai().rand, 0);
  EXPECT_EQ(taggedEnemy2(), 0u);
  EXPECT_EQ(enemyCharacters(), 6u);
}

TEST_F(EnemyTest, AfterTheLevelEndsTheDelayReArmsButNoSequenceStarts) {
  target(2);
  play();
  ASSERT_TRUE(game.runUntil([&] { return taggedEnemy2() == 1; }, 3.0));
  // Cleared during the relaunch delay, which runs on regardless.
  game.shared().MenuManager.StartGameBool = false;
  game.run(4.1);
  EXPECT_TRUE(ai().enemyjump);
  // The delay has reset the counter and the step flags, so step 1 is due, but it waits for Play
  // and therefore leaves its flag down.
  EXPECT_EQ(spawn().i, 0);
  EXPECT_FALSE(spawn().Char1Bool);
  game.run(20.0);
  EXPECT_EQ(count("Char0"), 1u);
  EXPECT_EQ(ai().Spawnedchar, 0);
  EXPECT_EQ(taggedEnemy2(), 1u);
  EXPECT_TRUE(ai().enemyjump) << "armed, waiting for a count that never comes";
}

TEST_F(EnemyTest, WithoutALaunchCharacterTheDecisionWaitsWhileTheCountsMatch) {
  target(2);
  play();
  game.frame();
  Entity* c0 = game.character(0, "Enemy");
  // Takes away the tag by which both the spawner finds a parent and the launcher finds whom to
  // launch.
  c0->setTag("Untagged");
  ASSERT_TRUE(game.runUntil([&] { return ai().Spawnedchar == 2; }, 2.0));
  Entity* c1 = game.character(1, "Enemy");
  EXPECT_EQ(c1->parent(), nullptr) << "no entity tagged Enemy: the member stays where it was spawned";
  // Stays within the roughly 1.5 s in which the count is 2; the next character would raise it to 3
  // and the chance to launch would be gone.
  game.run(0.5);
  EXPECT_TRUE(ai().enemyjump);
  EXPECT_EQ(taggedEnemy2(), 0u);
  c0->setTag("Enemy");
  game.frame();
  EXPECT_EQ(c0->tag(), "Enemy2") << "launched as soon as it is back while the counts still match";
}

TEST_F(EnemyTest, ACountThatPassesTheTargetIsNeverLaunched) {
  target(2);
  play();
  game.frame();
  Entity* c0 = game.character(0, "Enemy");
  c0->setTag("Untagged");
  // Gets past the target while no launch is possible, since the launcher acts only when the count
  // equals the target.
  ASSERT_TRUE(game.runUntil([&] { return ai().Spawnedchar == 3; }, 4.0));
  c0->setTag("Enemy");
  game.run(15.0);
  EXPECT_EQ(taggedEnemy2(), 0u);
  EXPECT_TRUE(ai().enemyjump);
  // The sequence is not halted without a launch, so it grows to the full six and stays there.
  EXPECT_EQ(ai().Spawnedchar, 6);
}

TEST_F(EnemyTest, DoublingClonesTheFirstCrowdTemplateOntoTheFlyerInSlotOrder) {
  Entity& flyer = game.engine.create("Flyer");
  flyer.setTag("Enemy2");
  game.frame();
  // Set after the start frame so that it is not reset, and small enough to tell entries 0 to 2
  // from the full array of six.
  spawn().i = 2;
  // Keeps the spawner from adding characters of its own while the doubling is checked.
  spawn().setAll(true);
  spawn().EnemyRightChar2x = spawn().EnemyLeftChar2x = true;
  game.frame();
  std::vector<Vec3> made;
  for (Entity* e : game.clonesOf("E1")) {
    EXPECT_EQ(e->parent(), &flyer);
    // The enemy has no doubling template: the clones come from the second entry of `Chars` and so
    // carry the ordinary fighter tag.
    EXPECT_EQ(e->tag(), "EnemyFighter");
    made.push_back(e->position());
  }
  std::vector<Vec3> expected;
  // Left is served before right, and for the enemy left is slot 1.
  for (int slot : {1, -1}) {
    for (int j = 0; j <= 2; ++j) {
      expected.push_back(test::twoXPoint(1, slot, j));
    }
  }
  EXPECT_EQ(made, expected);
  EXPECT_FALSE(spawn().EnemyLeftChar2x || spawn().EnemyRightChar2x);
  game.run(1.0);
  EXPECT_EQ(game.clonesOf("E1").size(), 6u);
}

// Broken enemy content: nothing is indexed past an end, nothing repeats every frame, and the
// sequence keeps its rhythm so the launch decision still sees its count.
TEST_F(EnemyTest, BrokenContentTable) {
  // The two numbers differ because the spawner counts a step even if it made no character. With
  // four spawn points left, four characters stand but 6 are counted.
  struct Case {
    const char* what;
    std::function<void(CrowdScene&)> breakIt;
    size_t characters;  // enemy characters after the full sequence
    int spawned;        // Spawnedchar after it
  };
  const Case cases[] = {
      {"template of step 3 missing", [](CrowdScene& g) { g.enemy().Chars[2] = nullptr; }, 5, 6},
      {"spawn points end after step 4", [](CrowdScene& g) { g.enemy().CharsPosition.resize(4); }, 4, 6},
      {"Chars holds only the launch character", [](CrowdScene& g) { g.enemy().Chars.resize(1); }, 1, 6},
      {"no EnemyCircle", [](CrowdScene& g) { g.engine.destroy(g.scene().findByName("EnemyCircle")); }, 6, 6},
      {"no launch character", [](CrowdScene& g) { g.enemy().Chars[0] = nullptr; }, 5, 6},
  };
  for (const Case& c : cases) {
    CrowdScene g;
    // Applied before the first frame, so the behaviours already start on the broken content.
    c.breakIt(g);
    g.shared().MenuManager.StartGameBool = true;
    g.run(12.0);
    size_t chars = 0;
    for (Entity* e : g.scene().entities()) {
      chars += e->tag().starts_with("Enemy") && e->name().starts_with("Char");
    }
    EXPECT_EQ(chars, c.characters) << c.what;
    EXPECT_EQ(g.shared().EnemyAI.Spawnedchar, c.spawned) << c.what;
    EXPECT_EQ(g.engine.liveRoutines(), 0u) << c.what;
    // A doubling with the same content stays within the arrays and is served once.
    g.engine.create("Flyer").setTag("Enemy2");
    // The counter stands at 5 after the full sequence, so this asks for entries 0 to 5.
    g.shared().EnemySpawn.EnemyMiddleChar2x = true;
    g.frame();
    g.frame();
    EXPECT_FALSE(g.shared().EnemySpawn.EnemyMiddleChar2x) << c.what;
    // An upper bound only: a case whose `Chars` has no second entry has nothing to clone for the
    // doubling.
    EXPECT_LE(g.clonesOf("E1").size(), 6u) << c.what;
  }
}

TEST_F(EnemyTest, NoRigidBodyStillLaunchesOnceWithoutAForce) {
  // Tagged like a launch character, so the launcher finds it, but without the body that would take
  // the force.
  game.engine.addTemplate(Template{"Bodiless", [](Entity& root) { root.setTag("Enemy"); }});
  game.enemy().Chars[0] = game.engine.findTemplate("Bodiless");
  target(1);
  play();
  game.frame();
  EXPECT_EQ(game.character(0, "Enemy")->tag(), "Enemy2");
  // Disarmed although no force was given. If the launcher stayed armed, it would try again in the
  // following frames.
  EXPECT_FALSE(ai().enemyjump);
}

}  // namespace
