// Contact and trigger events on real Bullet worlds; ContactLog checks the event contract on
// every step of every test.
#include <cmath>

#include "tests/platform/physics/PhysicsTestSupport.h"

namespace bb::phys::test {
namespace {

using Contacts = PhysicsFixture;

TEST_F(Contacts, RestingBodyBeginsOncePersistsEveryStepAndEndsWhenLifted) {
  const ObjectId ground = floorBox(100);
  const ObjectId ball = make(BodyKind::Dynamic, {0, 0.5f, 0}, {sphere(0.5f, 7)}, 1, glm::vec3(1), false, 70);
  const ColliderId g = only(ground), b = only(ball);

  step(200);  // well past the point where Bullet puts the ball to sleep
  EXPECT_EQ(log.steps(EventType::Begin, g, b), std::vector<uint64_t>{1});
  EXPECT_EQ(log.count(EventType::Persist, g, b), 199) << "one persist per step after the begin";
  EXPECT_EQ(log.count(EventType::End, g, b), 0);

  const ContactPair& first = log.events().front().pair;
  EXPECT_FALSE(first.trigger);
  const ContactSide& ballSide = first.a.collider == b ? first.a : first.b;
  EXPECT_EQ(ballSide.colliderUser, 7u);
  EXPECT_EQ(ballSide.objectUser, 70u);
  EXPECT_EQ(ballSide.object, ball);
  EXPECT_EQ(ballSide.kind, BodyKind::Dynamic);

  world.teleport(ball, {0, 5, 0}, {1, 0, 0, 0});
  step(20);  // not yet back down
  EXPECT_EQ(log.steps(EventType::End, g, b), std::vector<uint64_t>{201});
  EXPECT_EQ(log.count(EventType::Persist, g, b), 199);
}

TEST_F(Contacts, PairsAreKeyedByColliderNotByObject) {
  const ObjectId ground = floorBox();
  // A dumbbell: two spheres on one body, both resting on the floor.
  const ObjectId bell =
      make(BodyKind::Dynamic, {0, 0.5f, 0}, {at(sphere(0.5f, 1), {-1, 0, 0}), at(sphere(0.5f, 2), {1, 0, 0})});
  const auto parts = world.colliders(bell);
  ASSERT_EQ(parts.size(), 2u);
  step(30);
  for (ColliderId part : parts) {
    EXPECT_EQ(log.count(EventType::Begin, part, only(ground)), 1);
    EXPECT_EQ(log.count(EventType::Persist, part, only(ground)), 29);
  }
  EXPECT_NEAR(world.pose(bell).position.y, 0.5f, 0.02f);
}

// Bullet keeps the points of a shape sinking along their normal; without a fresh narrowphase the
// exit at the bottom of the zone would come a step late.
TEST_F(Contacts, TriggerReportsEnterStayPerStepAndExitWhileTheBodyPassesThrough) {
  const ObjectId zone = make(BodyKind::Static, {0, 0, 0}, {box({1, 1, 1}, 0, true)});
  const ObjectId ball = make(BodyKind::Dynamic, {0, 2.0f, 0}, {sphere(0.5f)});
  const ColliderId z = only(zone), b = only(ball);
  // The sphere overlaps the box while its centre is within 1.5 of the box's centre.
  int inside = 0, open = 0;
  for (int i = 0; i < 60; ++i) {
    const float before = world.pose(ball).position.y;  // the step detects at this pose
    step();
    if (std::abs(before) < 1.49f) {
      EXPECT_TRUE(log.isOpen(z, b)) << "overlapping at y=" << before;
      ++inside;
    }
    if (std::abs(before) > 1.51f) {
      EXPECT_FALSE(log.isOpen(z, b)) << "clear at y=" << before;
    }
    open += log.isOpen(z, b) ? 1 : 0;
  }
  EXPECT_GT(inside, 3);
  EXPECT_EQ(log.count(EventType::Begin, z, b), 1);
  EXPECT_EQ(log.count(EventType::End, z, b), 1);
  EXPECT_EQ(log.count(EventType::Persist, z, b), open - 1) << "one stay per step between enter and exit";
  ASSERT_FALSE(log.events().empty());
  EXPECT_TRUE(log.events().front().pair.trigger);
  // No response: the ball fell freely through the zone.
  EXPECT_NEAR(world.linearVelocity(ball).y, 60 * kFixedStep * kGravity.y, 1e-3f);
}

TEST_F(Contacts, TriggerCountsOverlapNotNearness) {
  // A zone whose top lies 1 cm under the floor's surface: a ball resting on the floor is near it
  // (within Bullet's contact threshold) but not in it.
  floorBox();
  const ObjectId zone = make(BodyKind::Static, {0, -0.51f, 0}, {box({1, 0.5f, 1}, 0, true)});
  const ObjectId ball = make(BodyKind::Dynamic, {0, 0.5f, 0}, {sphere(0.5f)});
  step(20);
  EXPECT_EQ(log.involving(only(zone)), 0);
  // Pressed 5 cm into the floor it is in the zone.
  world.teleport(ball, {0, 0.45f, 0}, {1, 0, 0, 0});
  world.setLinearVelocity(ball, {0, 0, 0});
  step();
  EXPECT_TRUE(log.isOpen(only(zone), only(ball)));
}

TEST_F(Contacts, TriggerOnAMovingBodyFollowsIt) {
  const ObjectId post = make(BodyKind::Static, {3, 0, 0}, {box({0.5f, 0.5f, 0.5f})});
  const ObjectId ground = make(BodyKind::Static, {0, -10.5f, 0}, {box({20, 0.5f, 20})});
  // A falling body with a small solid core and a wide sensing sphere around it.
  const ObjectId body = make(BodyKind::Dynamic, {0, 5, 0}, {sphere(0.5f, 1), sphere(3.0f, 2, true)});
  const auto cs = world.colliders(body);
  ASSERT_EQ(cs.size(), 2u);
  const ColliderId core = cs[0], sense = cs[1];
  // The sensing sphere reaches the post while the body's centre is within 2.158 of y = 0.
  for (int i = 0; i < 150; ++i) {
    const float before = world.pose(body).position.y;
    step();
    if (std::abs(before) < 2.05f) {
      EXPECT_TRUE(log.isOpen(sense, only(post))) << "at y=" << before;
    }
    if (std::abs(before) > 2.27f) {
      EXPECT_FALSE(log.isOpen(sense, only(post))) << "at y=" << before;
    }
  }
  EXPECT_EQ(log.count(EventType::Begin, sense, only(post)), 1);
  EXPECT_EQ(log.count(EventType::End, sense, only(post)), 1);
  EXPECT_EQ(log.involving(core) - log.count(EventType::Begin, core, only(ground)) -
                log.count(EventType::Persist, core, only(ground)),
            0)
      << "the solid core touches only the ground";
  // Landed on its solid core; the trigger neither held it up nor counted as solid.
  EXPECT_NEAR(world.pose(body).position.y, -9.5f, 0.03f);
  EXPECT_TRUE(log.isOpen(core, only(ground)));
  EXPECT_TRUE(log.isOpen(sense, only(ground)));
  for (const LoggedEvent& ev : log.events()) {
    const bool senseInvolved = ev.pair.a.collider == sense || ev.pair.b.collider == sense;
    EXPECT_EQ(ev.pair.trigger, senseInvolved);
  }
}

TEST_F(Contacts, StaticObjectWithSolidAndTriggerReportsBothAndNeverItself) {
  // A pad: a solid slab with a trigger volume around it, as a launch pad is built.
  const ObjectId pad = make(BodyKind::Static, {0, -0.5f, 0}, {box({2, 0.5f, 2}, 1), box({2.5f, 1.5f, 2.5f}, 2, true)});
  const auto cs = world.colliders(pad);
  const ColliderId slab = cs[0], volume = cs[1];
  const ObjectId ball = make(BodyKind::Dynamic, {0, 0.5f, 0}, {sphere(0.5f)});
  step(300);  // both asleep for most of it: the trigger pair must still stay open
  EXPECT_EQ(log.count(EventType::Begin, slab, only(ball)), 1);
  EXPECT_EQ(log.count(EventType::Begin, volume, only(ball)), 1);
  EXPECT_EQ(log.count(EventType::Persist, volume, only(ball)), 299);
  EXPECT_EQ(log.count(EventType::End, volume, only(ball)), 0);
  EXPECT_EQ(log.involving(slab) + log.involving(volume), 600) << "no pair between the pad's own colliders";
  EXPECT_NEAR(world.pose(ball).position.y, 0.5f, 0.02f) << "resting on the slab, not on the trigger";
}

TEST_F(Contacts, RemovedObjectDropsItsPairsAndItsSlotReusesNoIdentity) {
  const ObjectId ground = floorBox();
  const ObjectId ball = make(BodyKind::Dynamic, {0, 0.5f, 0}, {sphere(0.5f)});
  const ColliderId oldCollider = only(ball);
  step(5);
  world.remove(ball);
  log.forget(ball);
  EXPECT_FALSE(world.valid(ball));
  EXPECT_FALSE(world.valid(oldCollider));
  // Calls through the stale id do nothing.
  world.setPose(ball, {1, 1, 1}, {1, 0, 0, 0});
  world.addForce(ball, {1, 1, 1});
  EXPECT_EQ(world.pose(ball).position, glm::vec3(0));
  EXPECT_TRUE(world.colliders(ball).empty());

  // A new object in the same spot takes the freed slot but is a different object.
  const ObjectId next = make(BodyKind::Dynamic, {0, 0.5f, 0}, {sphere(0.5f)});
  EXPECT_NE(next, ball);
  EXPECT_NE(only(next), oldCollider);
  step();
  EXPECT_EQ(log.count(EventType::End, oldCollider, only(ground)), 0) << "removal drops, it does not end";
  EXPECT_EQ(log.count(EventType::Begin, only(next), only(ground)), 1) << "a new pair begins, it does not persist";
  EXPECT_EQ(world.stats().objects, 2u);
}

TEST_F(Contacts, DisabledObjectTakesNoPartAndBeginsAgainWhenEnabled) {
  const ObjectId ground = floorBox();
  const ObjectId ball = make(BodyKind::Dynamic, {0, 0.5f, 0}, {sphere(0.5f)});
  step(5);
  world.setEnabled(ball, false);
  log.forget(ball);
  step(30);
  EXPECT_EQ(log.count(EventType::End, only(ball), only(ground)), 0);
  EXPECT_EQ(log.count(EventType::Persist, only(ball), only(ground)), 4);
  EXPECT_NEAR(world.pose(ball).position.y, 0.5f, 0.02f) << "a disabled body does not move";
  EXPECT_FALSE(world.rayCast({0, 5, 0}, {0, -1, 0}, 10).value().collider == only(ball));

  world.setEnabled(ball, true);
  step();
  EXPECT_EQ(log.count(EventType::Begin, only(ball), only(ground)), 2);
}

// A rider: a kinematic capsule sunk halfway into a dynamic one standing on the floor. Without the
// relation Bullet pushes the dynamic one out at once.
TEST_F(Contacts, ObjectsSetApartNeitherTouchNorPushUntilLetBack) {
  floorBox();
  const ObjectId carrier = make(BodyKind::Dynamic, {0, 0.9f, 0}, {capsule(0.35f, 1.8f)}, 8, glm::vec3(1), true);
  const ObjectId rider = make(BodyKind::Kinematic, {0.3f, 0.9f, 0}, {capsule(0.35f, 1.8f)});
  const ColliderId c = only(carrier), r = only(rider);
  world.setApart(carrier, rider, true);
  EXPECT_TRUE(world.apart(rider, carrier)) << "the relation is mutual";
  step(60);
  EXPECT_EQ(log.count(EventType::Begin, c, r), 0);
  EXPECT_NEAR(world.pose(carrier).position.x, 0.0f, 1e-3f);
  EXPECT_LT(glm::length(world.linearVelocity(carrier)), 0.05f) << "at rest on the floor";

  world.setApart(carrier, rider, false);
  step(10);
  EXPECT_EQ(log.steps(EventType::Begin, c, r), std::vector<uint64_t>{61}) << "let back, they touch at once";
  EXPECT_LT(world.pose(carrier).position.x, -0.05f) << "and the rider pushes the carrier out";

  // Set apart again while touching: the open pair ends on the next step and the push stops.
  world.teleport(rider, world.pose(carrier).position + glm::vec3(0.3f, 0, 0), {1, 0, 0, 0});
  world.setApart(carrier, rider, true);
  step();
  EXPECT_EQ(log.steps(EventType::End, c, r), std::vector<uint64_t>{71});
  const float x = world.pose(carrier).position.x;
  step(30);
  EXPECT_EQ(log.count(EventType::Begin, c, r), 1);
  EXPECT_NEAR(world.pose(carrier).position.x, x, 0.02f) << "no stale contact point keeps pushing";

  // Removing the rider clears the relation: an object in its freed slot touches the carrier.
  world.remove(rider);
  log.forget(rider);
  const ObjectId next =
      make(BodyKind::Kinematic, world.pose(carrier).position + glm::vec3(0.3f, 0, 0), {capsule(0.35f, 1.8f)});
  ASSERT_EQ(next.index, rider.index) << "the test needs the freed slot reused";
  EXPECT_FALSE(world.apart(carrier, next));
  step();
  EXPECT_EQ(log.count(EventType::Begin, c, only(next)), 1);
}

enum class Support { Removed, Disabled, Lowered, Shrunk };

struct SupportCase {
  const char* name;
  Support how;
  float maxY;  // where the ball must be, at most, half a second later
};

class PulledSupport : public PhysicsFixture, public ::testing::WithParamInterface<SupportCase> {};

TEST_P(PulledSupport, WakesTheSleepingBodyOnIt) {
  const ObjectId ground = floorBox();
  const ObjectId ball = make(BodyKind::Dynamic, {0, 0.5f, 0}, {sphere(0.5f)});
  step(250);  // asleep by now
  switch (GetParam().how) {
    case Support::Removed:
      world.remove(ground);
      log.forget(ground);
      break;
    case Support::Disabled:
      world.setEnabled(ground, false);
      log.forget(ground);
      break;
    case Support::Lowered:
      world.setPose(ground, {0, -3, 0}, {1, 0, 0, 0});
      break;
    case Support::Shrunk:
      world.setScale(ground, {1, 0.2f, 1});
      break;  // top face drops to y = -0.4,
              // the ball comes to rest at 0.1
  }
  step(25);
  EXPECT_LT(world.pose(ball).position.y, GetParam().maxY);
}

INSTANTIATE_TEST_SUITE_P(Ways, PulledSupport,
                         ::testing::Values(SupportCase{"removed", Support::Removed, 0.0f},
                                           SupportCase{"disabled", Support::Disabled, 0.0f},
                                           SupportCase{"lowered", Support::Lowered, 0.0f},
                                           SupportCase{"shrunk", Support::Shrunk, 0.2f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cleared world (a scene load keeps the world and its pools) plays as a new one.
TEST_F(Contacts, SameInputsGiveTheSameEventsAndPosesInANewOrAClearedWorld) {
  auto run = [](PhysicsWorld& w, std::vector<LoggedEvent>& events, std::vector<glm::vec3>& poses) {
    ContactLog l;
    ObjectDesc floor;
    const ColliderDesc slab = box({10, 0.5f, 10});
    floor.position = {0, -0.5f, 0};
    floor.colliders = {&slab, 1};
    w.create(floor);
    std::vector<ObjectId> balls;
    for (int i = 0; i < 40; ++i) {
      const ColliderDesc c = sphere(0.4f);
      ObjectDesc d;
      d.kind = BodyKind::Dynamic;
      d.position = {0.37f * (i % 5), 1.0f + 0.9f * i, 0.23f * (i % 3)};
      d.colliders = {&c, 1};
      balls.push_back(w.create(d));
    }
    for (int s = 0; s < 200; ++s) {
      w.step();
      l.record(w);
    }
    events = l.events();
    for (ObjectId b : balls) {
      poses.push_back(w.pose(b).position);
    }
  };
  std::vector<LoggedEvent> e1, e2, e3, unused;
  std::vector<glm::vec3> p1, p2, p3, unusedPoses;
  PhysicsWorld first, second, reused;
  run(first, e1, p1);
  run(second, e2, p2);
  run(reused, unused, unusedPoses);
  reused.clear();
  run(reused, e3, p3);
  for (const auto* other : {&e2, &e3}) {
    ASSERT_EQ(e1.size(), other->size());
    for (size_t i = 0; i < e1.size(); ++i) {
      EXPECT_EQ(e1[i].step, (*other)[i].step);
      EXPECT_EQ(e1[i].type, (*other)[i].type);
      EXPECT_EQ(e1[i].pair.a.collider, (*other)[i].pair.a.collider);
      EXPECT_EQ(e1[i].pair.b.collider, (*other)[i].pair.b.collider);
    }
  }
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(p1, p3) << "the cleared world plays otherwise";
  EXPECT_EQ(reused.stats().objects, 41u);
  EXPECT_GT(e1.size(), 1000u) << "the pile must actually collide";
}

// Capsule against box is an exact test of our own, not Bullet's GJK: from whatever pose it lands in,
// on a floor turned any way, a capsule (radius 0.35, 1.8 tall) comes to rest on the face, standing
// or lying, never sinking in; one sunk past its radius is pushed back out through the top.
struct CapsuleLanding {
  const char* name;
  glm::vec3 at;
  float tilt;       // degrees about z
  float floorTurn;  // degrees about y
  bool upright;     // rotation locked, as the characters'
  float restY;      // the centre's height at rest
};

class CapsuleOnBox : public PhysicsFixture, public ::testing::WithParamInterface<CapsuleLanding> {};

TEST_P(CapsuleOnBox, ComesToRestOnTheFace) {
  const CapsuleLanding& c = GetParam();
  const ObjectId ground = make(BodyKind::Static, {0, -0.5f, 0}, {box({20, 0.5f, 20})});
  world.teleport(ground, {0, -0.5f, 0}, glm::angleAxis(glm::radians(c.floorTurn), glm::vec3(0, 1, 0)));
  const ObjectId body = make(BodyKind::Dynamic, c.at, {capsule(0.35f, 1.8f)}, 8.0f, glm::vec3(1), c.upright);
  world.teleport(body, c.at, glm::angleAxis(glm::radians(c.tilt), glm::vec3(0, 0, 1)));
  float lowest = 1e9f;
  for (int k = 0; k < 300; ++k) {
    step();
    if (k > 20) {
      lowest = std::min(lowest, world.pose(body).position.y);
    }
  }
  const Pose p = world.pose(body);
  EXPECT_NEAR(p.position.y, c.restY, 0.03f);
  EXPECT_GT(lowest, c.restY - 0.05f) << "sank into the floor";
  EXPECT_LT(glm::length(world.linearVelocity(body)), 0.05f) << "still moving";
  EXPECT_LT(glm::length(world.angularVelocity(body)), 0.05f) << "still turning";
  EXPECT_EQ(log.count(EventType::Begin, only(ground), only(body)), 1) << "one touch, no bouncing";
}

INSTANTIATE_TEST_SUITE_P(
    Poses, CapsuleOnBox,
    ::testing::Values(CapsuleLanding{"standing", {0, 1.2f, 0}, 0, 0, true, 0.9f},
                      CapsuleLanding{"standing_on_a_turned_floor", {3, 1.2f, -2}, 0, 30, true, 0.9f},
                      CapsuleLanding{"lying", {0, 0.6f, 0}, 90, 0, false, 0.35f},
                      CapsuleLanding{"lying_on_a_turned_floor", {-2, 0.6f, 4}, 90, 45, false, 0.35f},
                      CapsuleLanding{"tilted_falls_over", {0, 1.4f, 0}, 30, 0, false, 0.35f},
                      CapsuleLanding{"sunk_past_its_radius", {0, -0.2f, 0}, 0, 0, true, 0.9f}),
    [](const auto& info) { return std::string(info.param.name); });

// The same pair the other way round: a box falling onto a lying static capsule (a log) stops on it.
TEST_F(Contacts, BoxFallingOnACapsuleStopsOnIt) {
  const ObjectId log0 = make(BodyKind::Static, {0, 0.35f, 0}, {capsule(0.35f, 4.0f)});
  world.teleport(log0, {0, 0.35f, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
  const ObjectId crate = make(BodyKind::Dynamic, {0, 2.0f, 0}, {box({0.3f, 0.3f, 0.3f})}, 1.0f, glm::vec3(1), true);
  step(120);
  EXPECT_NEAR(world.pose(crate).position.y, 0.7f + 0.3f, 0.03f);
  EXPECT_EQ(log.count(EventType::Begin, only(log0), only(crate)), 1);
}

}  // namespace
}  // namespace bb::phys::test
