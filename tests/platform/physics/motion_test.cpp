// Forces, kinematic bodies and the kinematic switch on real Bullet worlds.
#include <cfloat>

#include "tests/platform/physics/PhysicsTestSupport.h"

namespace bb::phys::test {
namespace {

// A few float roundings of the terms that make up one step's velocity change.
float tolerance(glm::vec3 a, glm::vec3 b) { return 8.0f * FLT_EPSILON * (glm::length(a) + glm::length(b) + 1.0f); }

// Each component is checked separately against the same absolute tolerance. EXPECT rather than
// ASSERT lets all three report, so a failure shows the whole direction of the error.
void expectVec(glm::vec3 actual, glm::vec3 expected, float tol, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
  EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

// One row of the force table. The velocity change is expected to depend only on the sum of the
// forces, so their order in the list carries no meaning.
struct ForceCase {
  const char* name;
  float mass;
  glm::vec3 startVelocity;
  std::vector<glm::vec3> forces;  // added before the same step; they accumulate
};

class ContinuousForce : public PhysicsFixture, public ::testing::WithParamInterface<ForceCase> {};

// Worked example from the light_and_moving row: 500 N for a 0.02 s step on 0.25 kg adds 40 m/s, so
// y goes from -2 to about 37.8 once gravity has taken its 0.196.
TEST_P(ContinuousForce, ChangesVelocityByForceTimesStepOverMassForOneStepOnly) {
  const ForceCase& c = GetParam();
  const ObjectId body = make(BodyKind::Dynamic, {0, 100, 0}, {sphere(0.5f)}, c.mass);
  world.setLinearVelocity(body, c.startVelocity);
  glm::vec3 total(0.0f);
  for (glm::vec3 f : c.forces) {
    world.addForce(body, f);
    total += f;
  }
  // Gravity is an acceleration, so its share is not divided by the mass as the forces are below.
  const glm::vec3 gravityStep = kGravity * kFixedStep;

  step();
  const glm::vec3 pushed = c.startVelocity + total * kFixedStep / c.mass + gravityStep;
  // The tolerance grows with the terms being added, because float rounding does too. A fixed bound
  // loose enough for the 40 m/s case would hide errors in the slow ones.
  expectVec(world.linearVelocity(body), pushed, tolerance(total * kFixedStep / c.mass, c.startVelocity),
            "velocity after the forced step");

  // The force is gone: the next step adds gravity's share only.
  step();
  expectVec(world.linearVelocity(body), pushed + gravityStep, tolerance(pushed, gravityStep),
            "velocity one step later");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContinuousForce,
    ::testing::Values(ForceCase{"sideways_from_rest", 1.0f, {0, 0, 0}, {{10, 0, 0}}},
                      ForceCase{"light_and_moving", 0.25f, {1, -2, 3}, {{0, 500, 0}}},
                      ForceCase{"heavy_and_hard", 70.0f, {0, 0, 0}, {{-3, 7, 10000}}},
                      ForceCase{"three_forces_add_up", 2.0f, {0, 0, 0}, {{100, 0, 0}, {0, 300, 0}, {-50, 0, 25}}}),
    [](const auto& i) { return std::string(i.param.name); });

using Forces = PhysicsFixture;

// A sleeping body is skipped by Bullet's integration, so a force that did not also wake it would
// leave the velocity at zero. The push is an impulse of 1000 N times 0.02 s, or 20 N·s.
TEST_F(Forces, WakeASleepingBody) {
  floorBox();
  const ObjectId ball = make(BodyKind::Dynamic, {0, 0.5f, 0}, {sphere(0.5f)});
  step(250);  // long enough for Bullet to put it to sleep
  const float restY = world.pose(ball).position.y;
  world.addForce(ball, {0, 1000, 0});
  step();
  EXPECT_GT(world.linearVelocity(ball).y, 15.0f);
  // With the forced step this makes six steps. At 15 m/s or more they cover well over the one
  // metre asked for, even with gravity slowing the ball.
  step(5);
  EXPECT_GT(world.pose(ball).position.y, restY + 1.0f);
}

TEST_F(Forces, AreIgnoredByKinematicStaticAndDisabledObjects) {
  const ObjectId kin = make(BodyKind::Kinematic, {0, 5, 0}, {sphere(0.5f)});
  const ObjectId fixed = make(BodyKind::Static, {5, 5, 0}, {sphere(0.5f)});
  const ObjectId off = make(BodyKind::Dynamic, {-5, 5, 0}, {sphere(0.5f)});
  world.setEnabled(off, false);
  for (ObjectId o : {kin, fixed, off}) {
    world.addForce(o, {0, 1000, 0});
  }
  step();
  // Exact comparison is intended: none of the three may be integrated at all, so not even a
  // rounding error or one step of gravity is acceptable.
  EXPECT_EQ(world.pose(kin).position, glm::vec3(0, 5, 0));
  EXPECT_EQ(world.pose(fixed).position, glm::vec3(5, 5, 0));
  EXPECT_EQ(world.pose(off).position, glm::vec3(-5, 5, 0));
  // A force added while disabled must not be waiting for it when it comes back.
  world.setEnabled(off, true);
  // One step of gravity gives about -0.196 m/s. A push kept from the disabled time would add a
  // large upward speed and swamp that.
  step();
  EXPECT_NEAR(world.linearVelocity(off).y, kGravity.y * kFixedStep, 1e-5f);
}

// Damping would scale the velocity down a little on each step, which fifty steps make visible in x
// and z. The sphere has the same inertia about every axis, so its spin stays constant too. The y
// bound is looser because fifty rounded gravity additions pile up in it.
TEST_F(PhysicsFixture, NoDampingKeepsAFreeBodysVelocity) {
  const ObjectId body = make(BodyKind::Dynamic, {0, 0, 0}, {sphere(0.5f)}, 3.0f);
  world.setLinearVelocity(body, {4, 0, -2});
  world.setAngularVelocity(body, {0, 1.5f, 0});
  step(50);
  const glm::vec3 v = world.linearVelocity(body);
  EXPECT_NEAR(v.x, 4.0f, 1e-5f);
  EXPECT_NEAR(v.z, -2.0f, 1e-5f);
  EXPECT_NEAR(v.y, 50 * kFixedStep * kGravity.y, 1e-3f);
  EXPECT_NEAR(world.angularVelocity(body).y, 1.5f, 1e-5f);
}

TEST_F(PhysicsFixture, RotationLockKeepsACharacterUpright) {
  floorBox();
  // The capsule is 2 m tall in all, so a centre at y = 1 starts it standing on the floor instead
  // of dropping onto it.
  const ObjectId upright = make(BodyKind::Dynamic, {0, 1, 0}, {capsule(0.3f, 2.0f)}, 1, glm::vec3(1), true);
  const ObjectId free = make(BodyKind::Dynamic, {3, 1, 0}, {capsule(0.3f, 2.0f)}, 1, glm::vec3(1), false);
  // A spin about z topples a free capsule; the locked one cannot turn at all.
  for (ObjectId o : {upright, free}) {
    world.setAngularVelocity(o, {0, 0, 3});
  }
  step(100);
  const glm::vec3 up(0, 1, 0);
  // The dot product is the cosine of the lean from vertical: 1e-5 below one allows about a quarter
  // of a degree, while under 0.9 means the free capsule leans more than 25 degrees.
  EXPECT_NEAR(glm::dot(world.pose(upright).rotation * up, up), 1.0f, 1e-5f);
  EXPECT_LT(glm::dot(world.pose(free).rotation * up, up), 0.9f);
}

// --- surfaces ---------------------------------------------------------------------------------

struct SlideCase {
  const char* name;
  float crateFriction;
  float floorFriction;
  bool keepsSliding;
};

// The rows with one icy surface pin down how the two frictions combine. A product gives 0 and the
// crate keeps its 5 m/s; an average would give 0.5 and brake it almost to a stop in the same 50
// steps.
class Sliding : public PhysicsFixture, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(Sliding, FrictionOfBothSurfacesDecides) {
  const SlideCase& c = GetParam();
  const ObjectId ground = floorBox();
  world.setMaterial(ground, c.floorFriction, 0.0f);
  // The rotation lock keeps the crate flat, so friction can only slow it and never tip it over.
  const ObjectId crate = make(BodyKind::Dynamic, {0, 0.5f, 0}, {box({0.5f, 0.5f, 0.5f})}, 1, glm::vec3(1), true);
  world.setMaterial(crate, c.crateFriction, 0.0f);
  // The crate settles first, so that it is already pressing on the floor when it gets its sideways
  // speed.
  step(5);
  world.setLinearVelocity(crate, {5, 0, 0});
  step(50);  // a friction of 1 stops it within 26 steps
  if (c.keepsSliding) {
    EXPECT_NEAR(world.linearVelocity(crate).x, 5.0f, 0.05f) << c.name;
  } else {
    EXPECT_LT(world.linearVelocity(crate).x, 0.1f) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Sliding,
                         ::testing::Values(SlideCase{"both_rough", 1, 1, false}, SlideCase{"icy_crate", 0, 1, true},
                                           SlideCase{"icy_floor", 1, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each call builds its own world, so the two drops share nothing and the fixture's log sees
// neither; the landing is read straight from that world's events.
TEST_F(PhysicsFixture, RestitutionOfBothSurfacesMakesABounce) {
  auto peakAfterLanding = [&](float restitution) {
    PhysicsWorld w;
    ObjectDesc floor;
    const ColliderDesc slab = box({5, 0.5f, 5});
    // The descriptor points at the local slab, so the slab must stay alive until create has read
    // it. The same holds for the ball's sphere.
    floor.position = {0, -0.5f, 0};
    floor.restitution = restitution;
    floor.colliders = {&slab, 1};
    w.create(floor);
    ObjectDesc ball;
    const ColliderDesc round = sphere(0.5f);
    ball.kind = BodyKind::Dynamic;
    ball.position = {0, 2.5f, 0};
    ball.restitution = restitution;
    ball.colliders = {&round, 1};
    const ObjectId b = w.create(ball);
    float peak = 0.0f;
    bool landed = false;
    for (int i = 0; i < 150; ++i) {
      w.step();
      // The flag latches at the first contact. Without it the peak would simply be the 2.5 m the
      // ball was dropped from, and both checks would measure nothing.
      landed = landed || !w.events().begin.empty();
      if (landed) {
        peak = std::max(peak, w.pose(b).position.y);
      }
    }
    return peak;
  };
  // The ball falls 2 m to a resting centre height of 0.5. A full bounce nearly regains 2.5, and a
  // dead landing stays close to 0.5.
  EXPECT_GT(peakAfterLanding(1.0f), 2.0f);
  EXPECT_LT(peakAfterLanding(0.0f), 0.6f);
}

// --- kinematic bodies -------------------------------------------------------------------------

TEST_F(PhysicsFixture, KinematicBodyMovedEveryStepPushesADynamicBody) {
  floorBox();
  // A heavy ball, and a light body switched to kinematic: its own mass must not matter any more.
  const ObjectId ball = make(BodyKind::Dynamic, {0, 0.5f, 0}, {sphere(0.5f)}, 100.0f);
  const ObjectId pusher = make(BodyKind::Dynamic, {-2, 0.5f, 0}, {box({0.5f, 0.5f, 0.5f})}, 0.1f);
  world.setKinematic(pusher, true);
  step(5);
  const float speed = 2.0f;  // m/s
  float deepest = 0.0f;
  for (int i = 1; i <= 60; ++i) {
    // The target is computed from the start and the step number, not added to the last pose, so
    // rounding does not build up before the final position check. Each move is 2 m/s times 0.02 s,
    // or 4 cm.
    world.setPose(pusher, {-2 + speed * kFixedStep * i, 0.5f, 0}, {1, 0, 0, 0});
    step();
    // The centres are 1.0 apart when box and ball just touch (0.5 half width plus 0.5 radius), so
    // a positive value is the depth of overlap.
    deepest = std::max(deepest, 1.0f - (world.pose(ball).position.x - world.pose(pusher).position.x));
  }
  EXPECT_EQ(log.count(EventType::Begin, only(ball), only(pusher)), 1);
  // The pusher ends at x = 0.4 with its front face at 0.9, so a ball properly pushed ahead has its
  // centre near 1.4.
  EXPECT_GT(world.pose(ball).position.x, 0.5f) << "the kinematic box must push the ball ahead of it";
  EXPECT_LT(deepest, 0.05f) << "an unstoppable pusher never sinks into what it pushes";
  EXPECT_NEAR(world.linearVelocity(pusher).x, speed, 1e-3f) << "velocity derived from the move";
  // The kinematic box itself goes exactly where it is put.
  EXPECT_NEAR(world.pose(pusher).position.x, -2 + speed * kFixedStep * 60, 1e-5f);

  // A teleport jumps without gaining velocity.
  world.teleport(pusher, {-10, 0.5f, 0}, {1, 0, 0, 0});
  // Treated as a move, this jump of 10.4 m in one step would give a velocity of 520 m/s, enough to
  // fling away anything it touched.
  step();
  EXPECT_NEAR(glm::length(world.linearVelocity(pusher)), 0.0f, 1e-5f);
}

struct PairCase {
  const char* name;
  BodyKind a;
  bool aTrigger;
  BodyKind b;
  bool bTrigger;
  bool reports;
};

// The boxes start 0.3 m apart and are 1 m wide, so each pair overlaps from the first step. A
// missing event therefore comes from the kinds of the bodies, not from a gap between them.
class PairKinds : public PhysicsFixture, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairKinds, ReportOnlyWhenADynamicBodyIsInvolved) {
  const PairCase& c = GetParam();
  const ObjectId a = make(c.a, {0, 10, 0}, {box({0.5f, 0.5f, 0.5f}, 1, c.aTrigger)});
  const ObjectId b = make(c.b, {0.3f, 10, 0}, {box({0.5f, 0.5f, 0.5f}, 2, c.bTrigger)});
  // Sweep non-dynamic objects through each other so a late-detected pair would show too.
  for (int i = 0; i < 20; ++i) {
    if (c.a == BodyKind::Kinematic) {
      world.setPose(a, {0.05f * i - 0.5f, 10, 0}, {1, 0, 0, 0});
    }
    step();
  }
  EXPECT_EQ(log.count(EventType::Begin, only(a), only(b)), c.reports ? 1 : 0) << c.name;
  // Checking Begin alone would miss a stray Persist or End, so silent pairs must have no event of
  // any type.
  if (!c.reports) {
    EXPECT_EQ(log.involving(only(a)), 0) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PairKinds,
    ::testing::Values(PairCase{"kinematic-static", BodyKind::Kinematic, false, BodyKind::Static, false, false},
                      PairCase{"kinematic-static trigger", BodyKind::Kinematic, false, BodyKind::Static, true, false},
                      PairCase{"kinematic trigger-static", BodyKind::Kinematic, true, BodyKind::Static, false, false},
                      PairCase{"kinematic-kinematic", BodyKind::Kinematic, false, BodyKind::Kinematic, false, false},
                      PairCase{"static-static", BodyKind::Static, false, BodyKind::Static, false, false},
                      PairCase{"static trigger-static", BodyKind::Static, true, BodyKind::Static, false, false},
                      PairCase{"dynamic-static", BodyKind::Dynamic, false, BodyKind::Static, false, true},
                      PairCase{"dynamic-kinematic", BodyKind::Dynamic, false, BodyKind::Kinematic, false, true},
                      PairCase{"dynamic-dynamic", BodyKind::Dynamic, false, BodyKind::Dynamic, false, true},
                      PairCase{"dynamic-static trigger", BodyKind::Dynamic, false, BodyKind::Static, true, true},
                      PairCase{"dynamic trigger-kinematic", BodyKind::Dynamic, true, BodyKind::Kinematic, false, true}),
    [](const auto& info) {
      std::string n = info.param.name;
      // GoogleTest accepts only letters, digits and underscores in parameter names. Two table
      // names differing only in punctuation would become the same name, so new rows must differ in
      // their words. The cast is needed because isalnum is undefined for negative char values.
      std::replace_if(
          n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      return n;
    });

TEST_F(PhysicsFixture, KinematicSwitchStopsAndRestoresDynamics) {
  const ObjectId ground = floorBox();
  const ObjectId body = make(BodyKind::Dynamic, {0, 0.5f, 0}, {box({0.5f, 0.5f, 0.5f})}, 4.0f);
  step(10);
  // The End expected after the switch means something only if the pair is open now, so the test
  // stops here if it is not.
  ASSERT_TRUE(log.isOpen(only(body), only(ground)));

  world.setKinematic(body, true);
  EXPECT_EQ(world.kind(body), BodyKind::Kinematic);
  step();
  EXPECT_EQ(log.count(EventType::End, only(body), only(ground)), 1) << "kinematic and static do not touch";
  world.setPose(body, {0, 3, 0}, {1, 0, 0, 0});
  // A ball dropped on it meets a kinematic body.
  const ObjectId ball = make(BodyKind::Dynamic, {0, 4.2f, 0}, {sphere(0.5f)});
  step(30);
  EXPECT_NEAR(world.pose(body).position.y, 3.0f, 1e-6f) << "a kinematic body ignores gravity";
  ASSERT_EQ(log.count(EventType::Begin, only(body), only(ball)), 1);
  for (const LoggedEvent& ev : log.events()) {
    if (ev.type == EventType::Begin && (ev.pair.a.object == ball || ev.pair.b.object == ball)) {
      // Either object may be side a of the pair, so the body's side is picked by its id.
      const ContactSide& side = ev.pair.a.object == body ? ev.pair.a : ev.pair.b;
      EXPECT_EQ(side.kind, BodyKind::Kinematic);
    }
  }
  // The ball must be gone before the switch back: lying on the body, it would disturb the exact
  // velocity check below. The log has to forget it as well, because removal drops its pairs
  // without an End.
  world.remove(ball);
  log.forget(ball);

  world.setKinematic(body, false);
  EXPECT_EQ(world.linearVelocity(body), glm::vec3(0)) << "the switch leaves the body at rest";
  EXPECT_FLOAT_EQ(world.mass(body), 4.0f);
  world.addForce(body, {0, 400, 0});
  step();
  // 400 N on 4 kg is 100 m/s², less 9.81 for gravity, which over 0.02 s gives about 1.8 m/s.
  EXPECT_NEAR(world.linearVelocity(body).y, (400.0f / 4.0f + kGravity.y) * kFixedStep, 1e-4f)
      << "dynamic again with its own mass";
  step(100);
  EXPECT_EQ(log.count(EventType::Begin, only(body), only(ground)), 2) << "it falls back onto the floor";
  EXPECT_NEAR(world.pose(body).position.y, 0.5f, 0.03f);
}

// The push gives 50 / 5 * 0.02 = 0.2 m/s; the old mass would give 1.0. If gravity were still
// applied as the force computed for 1 kg, the fall would be only a fifth of what is expected here.
TEST_F(PhysicsFixture, SetMassChangesTheForceResponseButNotGravity) {
  const ObjectId body = make(BodyKind::Dynamic, {0, 50, 0}, {sphere(0.5f)}, 1.0f);
  world.setMass(body, 5.0f);
  world.addForce(body, {50, 0, 0});
  step();
  EXPECT_NEAR(world.linearVelocity(body).x, 50.0f / 5.0f * kFixedStep, 1e-5f);
  EXPECT_NEAR(world.linearVelocity(body).y, kGravity.y * kFixedStep, 1e-5f);
}

}  // namespace
}  // namespace bb::phys::test
