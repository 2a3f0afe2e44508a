// The player's crowd spawner: step timing, the full sequence, halts, re-arms and resets, the guarded
// failure with its `ackapadestroyer` pulse, and the crowd doubling.
#include <gtest/gtest.h>

#include <functional>

#include "tests/crowds/CrowdScene.h"

using namespace bb;
using bb::test::CrowdScene;

namespace {

// Each test gets a fresh scene that has not run a frame yet, so content can still be broken before
// the behaviours start.
struct CharacterSpawnTest : ::testing::Test {
  CrowdScene game;
  CharacterSpawnShared& flags() { return game.shared().CharacterSpawn; }
  void play() { game.shared().MenuManager.StartGameBool = true; }
  // Runs until the player's Char<n> exists; false after `maxSeconds`.
  bool until(int n, double maxSeconds = 10.0) {
    return game.runUntil([&] { return game.character(n, "Player") != nullptr; }, maxSeconds);
  }
  // The prefix match also counts characters that have launched and now carry "Player2".
  size_t count(std::string_view name) { return game.named(name, "Player").size(); }
  size_t playerCharacters() {
    size_t c = 0;
    for (Entity* e : game.scene().entities()) {
      // The name test keeps doubling clones out of the count, as they are called `T2x(Clone)`.
      if (!e->destroyPending() && e->tag().starts_with("Player") && e->name().starts_with("Char")) {
        ++c;
      }
    }
    return c;
  }
};

TEST_F(CharacterSpawnTest, StepsFireThreeHalfSecondFramesApartStartingInThePlayFrame) {
  play();
  std::vector<int> firedAt;
  for (int frame = 0; frame < 20; ++frame) {
    game.frame(0.5);
    // The list's size is the number of the next character to look for. A loop rather than a single
    // check records steps that would fire together in the same frame.
    while (int(firedAt.size()) < 6 && game.character(int(firedAt.size()), "Player")) {
      firedAt.push_back(frame);
    }
  }
  EXPECT_EQ(firedAt, (std::vector<int>{0, 3, 6, 9, 12, 15}));
}

TEST_F(CharacterSpawnTest, StepsAreOneAndAHalfSecondsApartAtCommonFrameRates) {
  // At each of these rates 1.5 s is a whole number of frames (45, 75, 90 and 216), so a step that
  // needs one frame too many misses the 1e-6 tolerance by far.
  for (const int fps : {30, 50, 60, 144}) {
    CrowdScene g;
    const double dt = 1.0 / fps;
    g.shared().MenuManager.StartGameBool = true;
    g.frame(dt);
    ASSERT_TRUE(g.character(0, "Player"));
    double last = g.engine.time().time;
    for (int n = 1; n < 6; ++n) {
      // The limit of 2 s leaves room for a late step, so the exact spacing is judged by the check
      // below and not by a timeout.
      ASSERT_TRUE(g.runUntil([&] { return g.character(n, "Player") != nullptr; }, 2.0, dt)) << n;
      EXPECT_NEAR(g.engine.time().time - last, 1.5, 1e-6) << fps << " fps, Char" << n << ": no extra frame";
      last = g.engine.time().time;
    }
  }
}

TEST_F(CharacterSpawnTest, FullSequenceNamesParentsCountsAndIndicator) {
  EXPECT_FALSE(game.bar("CircularSimple"));
  game.run(3.0);
  EXPECT_EQ(playerCharacters(), 0u) << "nothing spawns before Play";
  play();
  game.frame();
  Entity* launch = game.character(0, "Player");
  ASSERT_TRUE(launch);
  EXPECT_EQ(launch->tag(), "Player");
  EXPECT_EQ(launch->parent(), nullptr);
  EXPECT_EQ(launch->position(), test::playerPoint(0));
  EXPECT_EQ(launch->rotation(), identityRotation());
  // A player step raises the counter itself in the frame it spawns, unlike an enemy step, whose
  // counter follows 1.5 s later.
  EXPECT_EQ(flags().i, 1);
  EXPECT_TRUE(game.bar("CircularSimple"));
  for (int n = 1; n < 6; ++n) {
    ASSERT_TRUE(until(n)) << n;
    Entity* member = game.character(n, "Player");
    EXPECT_EQ(member->parent(), launch) << n;
    EXPECT_LT(glm::distance(member->position(), test::playerPoint(n)), 1e-4f)
        << "keeps its spawn point's world position";
    // The counter stops at 5, the last valid index: it is 5 after Char4 and still 5 after Char5.
    // Only `Char6Bool` tells the finished sequence from one waiting for its last step.
    EXPECT_EQ(flags().i, n < 5 ? n + 1 : 5);
    EXPECT_EQ(game.bar("CircularSimple"), n < 5) << n;
  }
  EXPECT_TRUE(flags().Char6Bool);
  game.run(10.0);
  EXPECT_EQ(playerCharacters(), 6u) << "nothing more spawns after Char5";
  EXPECT_EQ(flags().i, 5);
}

TEST_F(CharacterSpawnTest, HaltStopsTheSequenceAndReArmContinuesAtTheCurrentCount) {
  play();
  ASSERT_TRUE(until(2));
  // Marking the six steps as done leaves none due, while `i` stays at 3 and remembers where to go
  // on.
  flags().setAll(true);  // the drag is released
  // The three missing steps would need 4.5 s, so 6 s is enough to show that they do not come.
  game.run(6.0);
  EXPECT_EQ(playerCharacters(), 3u);
  EXPECT_EQ(flags().i, 3);
  flags().setAll(false);  // the first trampoline re-arms
  game.frame();
  EXPECT_FALSE(game.character(3, "Player")) << "the re-armed step still counts down first";
  // The wait starts over at the re-arm: 1.5 s, plus a little slack.
  ASSERT_TRUE(until(3, 1.6));
  EXPECT_EQ(game.character(3, "Player")->parent(), game.character(0, "Player"));
}

TEST_F(CharacterSpawnTest, ResetStartsANewSequenceBesideTheOldOneOnlyWhilePlayIsOn) {
  play();
  ASSERT_TRUE(until(2));
  Entity* oldLaunch = game.character(0, "Player");
  // The tag must change before the reset. With a character still tagged "Player" on the pad, step
  // 1 would keep that one and go on with its crowd.
  oldLaunch->setTag("Player2");  // it flew off
  flags().i = 0;                 // and landed in the ring
  flags().setAll(false);
  game.frame();
  ASSERT_EQ(count("Char0"), 2u) << "step 1 runs again at the next pass";
  // Two entities are now called Char0, and the lookup returns the later one.
  Entity* newLaunch = game.character(0, "Player");
  EXPECT_EQ(newLaunch->tag(), "Player");
  EXPECT_EQ(count("Char2"), 1u) << "the previous sequence's members still stand";
  // Char1 of the first sequence still exists, so the new one is recognised by the count reaching
  // 2.
  ASSERT_TRUE(game.runUntil([&] { return count("Char1") == 2; }, 1.6));
  EXPECT_EQ(game.character(1, "Player")->parent(), newLaunch) << "the new members ride the new launch character";

  // The level ends: a sequence already past step 1 runs on, a reset one never starts.
  game.shared().MenuManager.StartGameBool = false;
  // Char2 belongs to step 3, which does not look at the Play flag; only step 1 does.
  ASSERT_TRUE(game.runUntil([&] { return count("Char2") == 2; }, 1.6));
  flags().i = 0;
  flags().setAll(false);
  const size_t before = playerCharacters();
  game.run(5.0);
  EXPECT_EQ(playerCharacters(), before);
  EXPECT_EQ(flags().i, 0);
}

TEST_F(CharacterSpawnTest, AResetWhileTheLaunchCharacterWaitsKeepsItAndGoesOnWithItsCrowd) {
  // A fighter falls out (or a landing closes a cycle) while the launch character still stands on its
  // pad: no second launch character joins it there; its sequence goes on from the crowd it has.
  play();
  ASSERT_TRUE(until(2));
  Entity* launch = game.character(0, "Player");
  // The same reset as after a landing, but here the launch character keeps its "Player" tag.
  flags().i = 0;
  flags().setAll(false);
  game.frame();
  EXPECT_EQ(count("Char0"), 1u);
  // The counter jumps from 0 straight to 3, for the launch character and the two members it
  // already carries.
  EXPECT_EQ(flags().i, 3);
  EXPECT_EQ(game.character(0, "Player"), launch);
  ASSERT_TRUE(until(3, 1.6));
  EXPECT_EQ(count("Char3"), 1u);
  EXPECT_EQ(game.character(3, "Player")->parent(), launch);

  // With its full crowd it stays complete: nothing more is spawned.
  ASSERT_TRUE(until(5, 3.1));
  game.run(0.5);
  flags().i = 0;
  flags().setAll(false);
  const size_t before = playerCharacters();
  game.run(5.0);
  EXPECT_EQ(playerCharacters(), before);
  // Six characters stand here, yet the counter is 5 because it is capped at the last index.
  EXPECT_EQ(flags().i, 5);
  EXPECT_TRUE(flags().Char6Bool);
}

TEST_F(CharacterSpawnTest, StartResetsTheSequenceButKeepsDoublingRequests) {
  flags().i = 4;
  flags().setAll(true);
  // Start clears the counter and the step flags but not this request, which lives in the shared
  // state and so survives the restart.
  flags().MiddleChar2x = true;
  game.engine.startScene(test::kCrowdScene);  // a reload before the request was served
  // Created after the restart, since the scene and its entities are rebuilt there.
  game.engine.create("Flyer").setTag("Player2");
  game.frame();
  EXPECT_EQ(flags().i, 0);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_FALSE(flags().step(k)) << k;
  }
  // A doubling makes `i` + 1 clones, so the old counter of 4 would have given five.
  EXPECT_EQ(game.clonesOf("T2x").size(), 1u) << "served once, with the counter already reset";
  EXPECT_FALSE(flags().MiddleChar2x);
}

TEST_F(CharacterSpawnTest, FailedStepLeavesItsCloneUnparentedPulsesTheZoneAndStalls) {
  play();
  ASSERT_TRUE(until(1));
  game.character(0, "Player")->setTag("Untagged");  // no entity tagged "Player" when step 3 is due
  ASSERT_TRUE(until(2, 1.6));
  const double failedAt = game.engine.time().time;
  // The orphan is found by its "PlayerFighter" tag, which comes from its template and does not
  // depend on having a parent.
  Entity* orphan = game.character(2, "Player");
  EXPECT_EQ(orphan->parent(), nullptr);
  EXPECT_EQ(orphan->position(), test::playerPoint(2));
  EXPECT_EQ(flags().i, 2);
  // The step marks itself done before it fails, which keeps it from being tried again each frame;
  // `i` is not raised.
  EXPECT_TRUE(flags().Char3Bool);
  EXPECT_TRUE(game.zone().activeSelf());
  ASSERT_TRUE(game.runUntil([&] { return !game.zone().activeSelf(); }, 1.0));
  // The pulse lasts 0.2 s, and its end can only be seen on a frame boundary, hence the tolerance
  // of one frame.
  EXPECT_NEAR(game.engine.time().time - failedAt, 0.2, 1.0 / 60.0 + 1e-6);
  game.run(8.0);
  EXPECT_EQ(playerCharacters(), 2u) << "Char1 and the orphan Char2 (Char0 lost its tag)";
  EXPECT_FALSE(game.zone().activeSelf());

  // A re-arm runs the failed step again; with a launch character back it succeeds.
  game.character(0, "")->setTag("Player");
  // The counter is still 2, so clearing the six flags makes the failed step 3 due again and not
  // the steps before it.
  flags().setAll(false);
  // The orphan from the failed attempt is not removed, so success shows as a second Char2.
  ASSERT_TRUE(game.runUntil([&] { return game.named("Char2", "Player").size() == 2; }, 1.6));
  EXPECT_EQ(game.named("Char2", "Player").back()->parent(), game.character(0, "Player"));
  EXPECT_EQ(flags().i, 3);
}

// What a step does with broken content: how far the sequence gets, whether a clone was made for the
// broken step, and whether the zone pulsed.
TEST_F(CharacterSpawnTest, BrokenContentTable) {
  // Step k spawns character k - 1 and expects to find `i` at k - 1, so a sequence that stops at 2
  // broke in step 3.
  struct Case {
    const char* what;
    std::function<void(CharacterSpawn&)> breakIt;
    int stallsAt;          // i where the sequence stops
    bool brokenStepClone;  // the broken step still made its clone
    bool pulse;
  };
  // A missing launch template stalls at 0 without a pulse, whereas a failure in a later step
  // pulses the zone. A stall at 5 equals the counter of a complete sequence, so there the missing
  // Char5 and the pulse make the difference.
  const Case cases[] = {
      {"template of step 3 missing", [](CharacterSpawn& s) { s.Chars[2] = nullptr; }, 2, false, true},
      {"spawn point of step 4 destroyed", [](CharacterSpawn& s) { s.engine().destroy(s.CharsPosition[3].get()); }, 3,
       false, true},
      {"Chars ends after step 2", [](CharacterSpawn& s) { s.Chars.resize(2); }, 2, false, true},
      {"CharsPosition ends after step 5", [](CharacterSpawn& s) { s.CharsPosition.resize(5); }, 5, false, true},
      {"launch template missing", [](CharacterSpawn& s) { s.Chars[0] = nullptr; }, 0, false, false},
      {"no ackapadestroyer",
       [](CharacterSpawn& s) {
         // Step 2 has to fail as well, otherwise nothing would try to pulse the zone that is unset
         // here. The zone entity itself stays in the scene, so it can still be watched.
         s.Chars[1] = nullptr;
         s.ackapadestroyer = {};
       },
       1, false, false},
  };
  for (const Case& c : cases) {
    CrowdScene g;
    c.breakIt(g.player());
    g.shared().MenuManager.StartGameBool = true;
    bool pulsed = false;
    // Twelve seconds leave ample time beyond the 7.5 s of a full sequence, so a step that repeated
    // itself would show.
    for (int f = 0; f < 60 * 12; ++f) {
      g.frame();
      // Sampled in each frame, because the pulse lasts only 0.2 s and is long over when the loop
      // ends.
      pulsed = pulsed || g.zone().activeSelf();
    }
    auto& s = g.shared().CharacterSpawn;
    EXPECT_EQ(s.i, c.stallsAt) << c.what;
    EXPECT_TRUE(s.step(c.stallsAt + 1)) << c.what << ": the broken step marks itself done";
    EXPECT_EQ(g.character(c.stallsAt, "Player") != nullptr, c.brokenStepClone) << c.what;
    EXPECT_EQ(pulsed, c.pulse) << c.what;
    EXPECT_EQ(g.engine.liveRoutines(), 0u) << c.what << ": no routine is left running or restarted";
  }
}

TEST_F(CharacterSpawnTest, DoublingMakesCountPlusOneClonesAtTheGateEntriesOnTheFlyer) {
  struct Case {
    int i;
    bool left, middle, right;
  };
  // `i` is the last index used, so each open slot yields `i` + 1 clones: counter 5 with left and
  // middle gives 12, counter 0 gives a single one.
  for (const Case c : {Case{0, true, false, false}, Case{3, false, true, false}, Case{5, true, true, false},
                       Case{5, true, true, true}, Case{2, false, false, true}}) {
    CrowdScene g;
    Entity& flyer = g.engine.create("Flyer");
    flyer.setTag("Player2");
    // The behaviours start in this frame and reset the counter and the step flags, so values set
    // earlier would be lost.
    g.frame();
    auto& s = g.shared().CharacterSpawn;
    s.i = c.i;
    // With the flags clear, a counter past 0 would let the crowd sequence go on by itself, since
    // only step 1 waits for Play. That would change `i` under the test.
    s.setAll(true);
    s.LeftChar2x = c.left, s.MiddleChar2x = c.middle, s.RightChar2x = c.right;
    g.frame();
    std::vector<Vec3> expected;
    for (int slot = -1; slot <= 1; ++slot) {
      if ((slot == -1 && c.left) || (slot == 0 && c.middle) || (slot == 1 && c.right)) {
        for (int j = 0; j <= c.i; ++j) {
          expected.push_back(test::twoXPoint(-1, slot, j));
        }
      }
    }
    std::vector<Vec3> made;
    for (Entity* e : g.clonesOf("T2x")) {
      EXPECT_EQ(e->parent(), &flyer);
      made.push_back(e->position());
    }
    // The clones are listed in creation order, so comparing the vectors checks the order of the
    // slots as well as the positions.
    EXPECT_EQ(made, expected) << "i " << c.i << ": left before middle before right, entries 0..i";
    EXPECT_FALSE(s.LeftChar2x || s.MiddleChar2x || s.RightChar2x);
    g.run(1.0);
    EXPECT_EQ(g.clonesOf("T2x").size(), expected.size()) << "a served request is not served again";
  }
}

TEST_F(CharacterSpawnTest, DoublingWithShortArraysStaysInBoundsAndIsServedOnce) {
  struct Case {
    const char* what;
    std::function<void(CrowdScene&)> setup;
    size_t clones;
  };
  // The counter is 5 in these cases, except for the last, so six entries are asked for. Missing
  // and destroyed ones are skipped one by one: with two of six destroyed, four clones remain.
  const Case cases[] = {
      {"full arrays", [](CrowdScene&) {}, 6},
      {"Left2XPos of three", [](CrowdScene& g) { g.player().Left2XPos.resize(3); }, 3},
      {"Left2XPos empty", [](CrowdScene& g) { g.player().Left2XPos.clear(); }, 0},
      {"two destroyed entries",
       [](CrowdScene& g) {
         g.engine.destroy(g.player().Left2XPos[1].get());
         g.engine.destroy(g.player().Left2XPos[4].get());
       },
       4},
      {"no Character2x", [](CrowdScene& g) { g.player().Character2x = nullptr; }, 0},
      {"counter past the arrays", [](CrowdScene& g) { g.engine.state<SharedState>().CharacterSpawn.i = 1000000; }, 6},
  };
  for (const Case& c : cases) {
    CrowdScene g;
    g.engine.create("Flyer").setTag("Player2");
    g.frame();
    auto& s = g.shared().CharacterSpawn;
    s.i = 5;
    s.setAll(true);
    // Runs after the counter is set to 5, because one case replaces it with 1000000.
    c.setup(g);
    g.frame();  // destructions take effect at the end of a frame
    // Raised only now, when the destroyed entries are really gone; a request made a frame earlier
    // could still find them.
    s.LeftChar2x = true;
    g.frame();
    EXPECT_FALSE(s.LeftChar2x) << c.what;
    // A request served more than once would add further clones during this half second.
    g.run(0.5);
    EXPECT_EQ(g.clonesOf("T2x").size(), c.clones) << c.what;
  }
}

TEST_F(CharacterSpawnTest, DoublingWaitsForAFlyerAndThenServesOnce) {
  game.frame();
  flags().i = 2;
  flags().setAll(true);
  flags().RightChar2x = true;
  game.run(2.0);
  EXPECT_TRUE(flags().RightChar2x) << "no entity tagged Player2: the request stays pending";
  EXPECT_TRUE(game.clonesOf("T2x").empty()) << "and nothing is cloned meanwhile";
  // The restart sets the counter from 2 back to 0, so the request waiting here yields one clone
  // later instead of three.
  game.engine.startScene(test::kCrowdScene);
  game.frame();
  EXPECT_TRUE(flags().RightChar2x) << "kept across a reload";
  Entity& flyer = game.engine.create("Flyer");
  flyer.setTag("Player2");
  game.run(1.0);
  EXPECT_FALSE(flags().RightChar2x);
  ASSERT_EQ(game.clonesOf("T2x").size(), 1u) << "served once, with the reloaded counter 0";
  EXPECT_EQ(game.clonesOf("T2x")[0]->parent(), &flyer);
}

TEST_F(CharacterSpawnTest, SameSeedSameTrace) {
  auto runOnce = [] {
    CrowdScene g(9);
    g.shared().MenuManager.StartGameBool = true;
    g.shared().EnemyAI.enemyjump = true;
    g.run(20.0);
    return g.trace.str();
  };
  const std::string a = runOnce();
  // Two empty traces would be equal too, so this check keeps the comparison meaningful.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, runOnce());
}

}  // namespace
