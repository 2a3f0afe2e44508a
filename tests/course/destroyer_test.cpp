// Fall-out zones and the spinner.
#include "course/Destroyer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "course/RestFallOut.h"
#include "course/Rotate.h"
#include "tests/course/CourseScene.h"

using namespace bb;

namespace {

// Checks how characters are removed from the course and how the spinner turns, by stepping an
// Engine one fixed frame at a time. The zone tests first fill the shared spawn state with
// non-default values, then call the Destroyer's contact handlers or let a RestFallOut run, and
// read the same state to see which fields were reset. A removed entity lives on until its frame
// ends, so checks are made on both sides of a frame() call. The spinner test needs none of this
// and builds a new engine for each case.
struct ZoneFixture : ::testing::Test {
  Engine engine{1};
  Destroyer* zone = nullptr;
  void SetUp() override {
    engine.addScene("Zone", [this](Engine& e) {
      Entity& z = e.create("FallOutZone");
      zone = &z.add<Destroyer>();
    });
    engine.startScene("Zone");
    engine.frame(1.0 / 60.0);
  }
  SharedState& shared() { return engine.state<SharedState>(); }
  // A spawn sequence under way, the launcher closed, and the enemy's side busy too.
  void busy() {
    auto& s = shared();
    // The two sides hold different counts, 4 here and 3 for the enemy, so a reset or a write that
    // hits the wrong side shows up in the checks.
    s.CharacterSpawn.i = 4;
    s.CharacterSpawn.setAll(true);
    s.DragAndShoot.Delay = true;
    s.DragAndShoot.isShoot = true;
    s.EnemySpawn.i = 3;
    s.EnemySpawn.setAll(true);
    s.EnemyAI.Spawnedchar = 2;
  }
};

TEST_F(ZoneFixture, RemovesWhateverComesAndResetsOnlyForThePlayersCharacters) {
  struct Case {
    const char* tag;
    bool resets;
  };
  for (bool trigger : {false, true}) {
    // The last two rows pin down the match: "player2" differs from a resetting tag only in case,
    // and "2x" is no character at all. Both are still removed, but neither resets anything.
    for (const Case k : {Case{"Player", true}, Case{"Player2", true}, Case{"PlayerFighter", true}, Case{"Enemy", false},
                         Case{"Enemy2", false}, Case{"EnemyFighter", false}, Case{"Untagged", false},
                         Case{"player2", false}, Case{"2x", false}}) {
      SCOPED_TRACE(std::string(k.tag) + (trigger ? " entering the trigger" : " touching the body"));
      // Needed for each case, since a resetting case leaves the counters cleared and the next one
      // would have nothing to lose.
      busy();
      Entity& e = bb::test::makeCharacter(engine, "Faller", k.tag);
      // Taken while the entity is alive, because the plain reference e can't be used after the
      // frame that destroys it. The refs turn false instead.
      const EntityRef ref = e, member = e.child("Char3");
      if (trigger) {
        zone->onTriggerEnter(e);
      } else {
        zone->onCollisionEnter(Collision{&e, nullptr, e.get<RigidBody>()});
      }
      EXPECT_TRUE(ref) << "still there until the end of the frame";
      EXPECT_EQ(e.tag(), k.tag);
      auto& s = shared();
      // For "Player" the count goes from 4 to 0 and the six steps read false; for "Enemy" it stays
      // 4 and they still read true.
      EXPECT_EQ(s.CharacterSpawn.i, k.resets ? 0 : 4);
      for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(s.CharacterSpawn.step(n), !k.resets) << n;
      }
      EXPECT_EQ(s.DragAndShoot.Delay, !k.resets);
      EXPECT_TRUE(s.DragAndShoot.isShoot) << "isShoot is not the zone's";
      EXPECT_EQ(s.EnemySpawn.i, 3);
      for (int n = 1; n <= 6; ++n) {
        EXPECT_TRUE(s.EnemySpawn.step(n));
      }
      EXPECT_EQ(s.EnemyAI.Spawnedchar, 2);
      engine.frame(1.0 / 60.0);
      EXPECT_FALSE(ref);
      EXPECT_FALSE(member) << "children go with it";
    }
  }
}

TEST_F(ZoneFixture, TouchingAndEnteringInOneFrameRemovesOnce) {
  busy();
  Entity& e = bb::test::makeCharacter(engine, "Faller", "Player2");
  zone->onCollisionEnter(Collision{&e, nullptr, e.get<RigidBody>()});
  // The second handler meets an entity already due for removal, and must cope with it.
  zone->onTriggerEnter(e);
  EXPECT_EQ(shared().CharacterSpawn.i, 0);
  EXPECT_FALSE(shared().DragAndShoot.Delay);
  engine.frame(1.0 / 60.0);
  EXPECT_EQ(engine.scene().findByName("Faller"), nullptr);
}

// A launched character at rest short of the ring falls out as if it had met a zone. Each case drives
// the body's speed by hand (no physics here) for a number of frames.
TEST_F(ZoneFixture, ALaunchedCharacterAtRestOutsideTheRingFallsOut) {
  struct Phase {
    float speed;
    double seconds;
  };
  struct Case {
    const char* name;
    const char* tag;
    std::vector<Phase> phases;
    float timeScale;
    bool fallsOut;
  };
  // The rows bracket the limits: 1.9 s of rest is too short and 2.05 s is enough, while a speed of
  // 0.2 counts as rest and 0.3 doesn't. The first bounce row rests for 3.0 s in total but never
  // more than 1.5 s at a stretch. At half time scale, 3.0 s of frames is only 1.5 s of game time.
  const Case cases[] = {
      {"still for two seconds", "Player2", {{0.0f, 2.05}}, 1.0f, true},
      {"creeping below the threshold", "Player2", {{0.2f, 2.05}}, 1.0f, true},
      {"not quite long enough", "Player2", {{0.0f, 1.9}}, 1.0f, false},
      {"moving", "Player2", {{0.3f, 5.0}}, 1.0f, false},
      {"a bounce restarts the count", "Player2", {{0.0f, 1.5}, {3.0f, 0.05}, {0.0f, 1.5}}, 1.0f, false},
      {"a bounce, then a full rest", "Player2", {{0.0f, 1.5}, {3.0f, 0.05}, {0.0f, 2.05}}, 1.0f, true},
      {"game time, not wall time", "Player2", {{0.0f, 3.0}}, 0.5f, false},
      {"a launch character on its pad", "Player", {{0.0f, 5.0}}, 1.0f, false},
      {"an enemy's", "Enemy2", {{0.0f, 5.0}}, 1.0f, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    busy();
    engine.setTimeScale(k.timeScale);
    Entity& e = bb::test::makeCharacter(engine, "Rester", k.tag);
    e.add<RestFallOut>();
    const EntityRef ref = e, member = e.child("Char3");
    for (const Phase& p : k.phases) {
      // Rounded, not truncated, so that a product just under a whole number doesn't lose a frame:
      // 2.05 s gives 123 frames.
      for (int n = 0; n < int(std::lround(p.seconds * 60.0)); ++n) {
        // Looked up again each frame, as the character may be removed before its phase is over.
        if (Entity* still = ref.get()) {
          still->get<RigidBody>()->setVelocity(Vec3(0.0f, 0.0f, p.speed));
        }
        engine.frame(1.0 / 60.0);
      }
    }
    engine.setTimeScale(1.0f);
    EXPECT_EQ(!ref, k.fallsOut);
    EXPECT_EQ(!member, k.fallsOut) << "its crowd goes with it";
    auto& s = shared();
    EXPECT_EQ(s.CharacterSpawn.i, k.fallsOut ? 0 : 4) << "the launch cycle starts over";
    EXPECT_EQ(s.DragAndShoot.Delay, !k.fallsOut);
    EXPECT_EQ(s.EnemySpawn.i, 3);
    // The engine is shared by the cases, so a survivor left here would go on resting during the
    // next one and could reset the state under test.
    if (Entity* left = ref.get()) {
      engine.destroy(left);
    }
    engine.frame(1.0 / 60.0);
  }
}

TEST_F(ZoneFixture, TheRestWatchEndsWhenTheCharacterLands) {
  Entity& e = bb::test::makeCharacter(engine, "Lander", "Player2");
  // Refers to the component, not its entity, so it can turn false while the character itself
  // stays.
  const Ref<RestFallOut> watch = &e.add<RestFallOut>();
  engine.frame(1.0 / 60.0);
  e.setTag("PlayerFighter");
  engine.frame(1.0 / 60.0);
  EXPECT_FALSE(watch) << "a fighter is the ring's business";
  busy();
  // 300 frames are 5 s, well past the rest that removes a "Player2" character.
  for (int n = 0; n < 300; ++n) {
    engine.frame(1.0 / 60.0);
  }
  EXPECT_TRUE(EntityRef(e)) << "a fighter standing still stays";
  EXPECT_EQ(shared().CharacterSpawn.i, 4);
}

// 100 degrees of y per second of scaled game time at any frame rate; x and z stay as they started.
TEST(Spinner, TurnsAHundredDegreesPerSecondWhateverTheFrameRate) {
  struct Case {
    int fps;
    float timeScale;
    double seconds;
    float expected;
  };
  // Expected is 100 x scale x seconds, so half speed for 2 s also gives 100. The 900 row passes
  // two full turns, which shows that the angle keeps growing past 360.
  for (const Case k : {Case{60, 1.0f, 1.0, 100.0f}, Case{30, 1.0f, 1.0, 100.0f}, Case{144, 1.0f, 1.0, 100.0f},
                       Case{7, 1.0f, 1.0, 100.0f}, Case{60, 0.5f, 2.0, 100.0f}, Case{50, 1.0f, 9.0, 900.0f}}) {
    SCOPED_TRACE(std::to_string(k.fps) + " fps, scale " + std::to_string(k.timeScale));
    Engine engine(1);
    Rotate* spin = nullptr;
    const Vec3 start{10.0f, 30.0f, 5.0f};
    engine.addScene("Spin", [&](Engine& e) {
      Entity& s = e.create("Firildak");
      s.setEulerAngles(start);
      spin = &s.add<Rotate>();
    });
    engine.startScene("Spin");
    engine.setTimeScale(k.timeScale);
    const int frames = int(std::lround(k.seconds * k.fps));
    for (int n = 0; n < frames; ++n) {
      engine.frame(1.0 / k.fps);
    }
    const Vec3 a = spin->currentAngle();
    // The tolerance grows with the angle, 0.1 degrees at 100 and 0.9 at 900, because rounding
    // errors add up over the frames.
    EXPECT_NEAR(a.y - start.y, k.expected, 1e-3f * k.expected) << "not wrapped";
    EXPECT_NEAR(a.x, start.x, 1e-3f);
    EXPECT_NEAR(a.z, start.z, 1e-3f);
    const Quat want = fromEuler(a), got = spin->entity().rotation();
    // A quaternion and its negative are the same rotation, hence the absolute value: 1 means
    // equal, whatever the sign.
    EXPECT_NEAR(std::abs(glm::dot(want, got)), 1.0f, 1e-5f) << "the entity shows the kept angle";
  }
}

}  // namespace
