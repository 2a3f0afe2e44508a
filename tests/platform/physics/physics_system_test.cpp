// The physics system on a real engine: forces and write-back, contact and trigger hooks on both
// entities, kinematic riders, scale, ray casts and picks, activity and removal, scene reloads.
#include <cmath>

#include "platform/Camera.h"
#include "tests/platform/physics/EngineWorld.h"

namespace bb::test {
namespace {

using Physics = EngineWorld;

// ---------------------------------------------------------------- forces and motion

TEST_F(Physics, ContinuousForceChangesVelocityByForceTimesStepOverMassForOneStep) {
  // The last row is created with mass 1 and changed to 4 before the push, so its x change must be
  // 40 / 4 = 10 times the step. Using the mass from creation would give four times that.
  struct Case {
    float mass;
    float massLater;  // set just before the force, as game code may
    Vec3 force;
  } cases[] = {{1.0f, 1.0f, {10.0f, 0.0f, -4.0f}},
               {8.0f, 8.0f, {1500.0f, 2000.0f, -2500.0f}},
               {70.0f, 70.0f, {-3.0f, 0.0f, 0.5f}},
               {1.0f, 4.0f, {40.0f, 0.0f, 8.0f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mass);
    Engine fresh;
    addWorldSystems(fresh);
    Entity& e = fresh.create("Body");
    e.setPosition({0.0f, 100.0f, 0.0f});
    auto& rb = e.add<RigidBody>(c.mass);
    e.add<Collider>(ColliderShape::Sphere, Vec3(0.5f, 0.0f, 0.0f));
    // A frame of exactly one fixed step runs one physics step, so frames and steps can be counted
    // as the same thing here. This first one brings the body into the world before any force is
    // added.
    fresh.frame(kFixedStepSeconds);  // in the world, falling
    rb.setMass(c.massLater);
    // The body is already falling by now, so the force is judged by the change in velocity and not
    // by the velocity itself.
    const Vec3 before = rb.velocity();
    // Two pushes in one frame add up.
    rb.addForce(c.force * 0.25f);
    rb.addForce(c.force * 0.75f);
    fresh.frame(kFixedStepSeconds);
    const Vec3 dv = rb.velocity() - before;
    const float step = kFixedStep;
    EXPECT_FLOAT_EQ(dv.x, c.force.x * step / c.massLater);
    EXPECT_FLOAT_EQ(dv.z, c.force.z * step / c.massLater);
    // Here the change is the difference of two falling speeds and includes a step of gravity, so
    // it needs a wider margin than x and z, which start from zero.
    EXPECT_NEAR(dv.y, c.force.y * step / c.massLater - 9.81f * step, 1e-4f);
    EXPECT_EQ(rb.pendingForce(), Vec3(0.0f)) << "the force is spent by the step";
    const Vec3 after = rb.velocity();
    fresh.frame(kFixedStepSeconds);
    EXPECT_FLOAT_EQ(rb.velocity().x, after.x) << "nothing of the force is left for the next step";
    EXPECT_FLOAT_EQ(rb.velocity().z, after.z);
  }
}

// A board pushes what lands on it from inside onCollisionEnter; clearing the step's forces must not
// eat that push.
class Bouncer : public Behaviour {
 public:
  std::string typeName() const override { return "Bouncer"; }
  void onCollisionEnter(const Collision& c) override {
    // The other party has no body when it is a plain static collider, so the pointer must be
    // checked before it is used.
    if (c.body) {
      c.body->addForce(Vec3(0.0f, 500.0f, 0.0f));
    }
  }
};

TEST_F(Physics, ForceAddedInsideAContactHookActsOnTheNextStep) {
  Entity& board = floor("Board");
  board.add<Bouncer>();
  record(board);
  // The ball rests at a height of 0.5, so it starts 0.02 above the floor and lands after a short,
  // slow fall.
  Entity& b = ball("Ball", {0.0f, 0.52f, 0.0f});
  auto& rb = *b.get<RigidBody>();
  // The loop ends in the very step that reports the contact. That leaves the following step as the
  // first one that can use the push; running on would let it go by unmeasured.
  for (int k = 0; k < 20 && log.count("Board", Hook::CollisionEnter) == 0; ++k) {
    step();
  }
  ASSERT_EQ(log.count("Board", Hook::CollisionEnter), 1);
  const float vy = rb.velocity().y;
  step();
  // The margin of 1.0 allows for gravity and for the contact, which act in the same step. A lost
  // push would leave a difference near zero, far outside it.
  EXPECT_NEAR(rb.velocity().y - vy, 500.0f * kFixedStep / 1.0f, 1.0f);
}

TEST_F(Physics, DynamicBodiesWriteTheirWorldPoseBackAndGameTeleportsMoveThem) {
  Entity& b = ball("Ball", {3.0f, 10.0f, -2.0f});
  step(10);
  // Free fall from rest: y = 10 - g t (t + dt) / 2 with Bullet's semi-implicit integration.
  const float t = 10 * kFixedStep;
  EXPECT_NEAR(b.position().y, 10.0f - 0.5f * 9.81f * t * (t + kFixedStep), 1e-3f);
  EXPECT_FLOAT_EQ(b.position().x, 3.0f);
  EXPECT_NEAR(b.get<RigidBody>()->velocity().y, -9.81f * t, 1e-3f);

  b.setPosition({-5.0f, 50.0f, 1.0f});
  // The new velocity replaces the fall gathered over ten steps as well. The y check below expects
  // the drop of a single step from rest, g * dt * dt, and keeping the old speed would exceed it.
  b.get<RigidBody>()->setVelocity(Vec3(2.0f, 0.0f, 0.0f));
  step();
  EXPECT_NEAR(b.position().x, -5.0f + 2.0f * kFixedStep, 1e-4f);
  EXPECT_NEAR(b.position().y, 50.0f - 9.81f * kFixedStep * kFixedStep, 1e-4f);
}

TEST_F(Physics, DynamicChildOfAMovingEntityIsSimulatedInWorldSpace) {
  floor("Floor");
  Entity& carrier = entity("Carrier", {0.0f, 0.0f, 0.0f});
  // The position is relative to the carrier, which is at the origin, so local and world positions
  // agree until the carrier moves.
  Entity& b = entity("Ball", {0.0f, 0.5f, 0.0f}, &carrier);
  b.add<RigidBody>(1.0f);
  b.add<Collider>(ColliderShape::Sphere, Vec3(0.5f, 0.0f, 0.0f));
  step(30);  // settled, asleep
  const Vec3 rest = b.position();
  // Moving the parent drags the child's world position along until physics writes it back. The
  // ball is asleep, so this holds only if the pose of a resting body is written back too.
  carrier.setPosition({3.0f, 0.0f, 0.0f});
  step();
  EXPECT_NEAR(b.position().x, rest.x, 1e-4f) << "the parent's move does not drag a simulated child";
  EXPECT_NEAR(b.position().y, rest.y, 1e-3f);
  // The world position stays and the parent has moved by 3, so the local position has to take up
  // the difference.
  EXPECT_NEAR(b.localPosition().x, rest.x - 3.0f, 1e-4f);
}

TEST_F(Physics, KinematicChildRidesOnItsFlyingParent) {
  Entity& launcher = entity("Launcher", {0.0f, 20.0f, 0.0f});
  auto& body = launcher.add<RigidBody>(8.0f);
  // With rotation frozen the launcher cannot tumble and swing the member around it, so both should
  // move at the same velocity.
  body.setFreezeRotation(true);
  launcher.add<Collider>(ColliderShape::Capsule, Vec3(0.35f, 1.8f, 0.0f));
  Entity& member = entity("Member", {0.0f, 2.0f, 0.0f}, &launcher);
  auto& memberBody = member.add<RigidBody>(8.0f, true);
  member.add<Collider>(ColliderShape::Sphere, Vec3(0.3f, 0.0f, 0.0f));
  body.setVelocity(Vec3(6.0f, 5.0f, -3.0f));
  step(40);

  const Vec3 at = member.position();
  EXPECT_GT(glm::length(at - Vec3(0.0f, 22.0f, 0.0f)), 5.0f) << "the launcher flew";
  // Its collider is where its entity is, not where it started.
  const RaycastHit down = raycast(engine, at + Vec3(0.0f, 5.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), 10.0f);
  ASSERT_TRUE(down);
  EXPECT_EQ(down.entity, &member);
  EXPECT_NEAR(down.distance, 5.0f - 0.3f, 0.02f);
  EXPECT_FALSE(raycast(engine, Vec3(0.0f, 27.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), 4.0f)) << "nothing left behind";
  // Moved by its parent, it reports the parent's motion as its own velocity (which is what pushes
  // whatever it meets).
  EXPECT_NEAR(memberBody.velocity().x, body.velocity().x, 0.05f);
  EXPECT_NEAR(memberBody.velocity().z, body.velocity().z, 0.05f);
  // Gravity changes the vertical speed in every step, so a velocity derived from motion already
  // made can differ from the launcher's current one; x and z stay constant and get a tighter
  // margin.
  EXPECT_NEAR(memberBody.velocity().y, body.velocity().y, 0.5f);
}

// A crowd member that spawns inside the character it rides on: if the two touched, the parent would
// be pushed out of the child that follows it, and the pair would speed off together.
TEST_F(Physics, RiderSpawnedInsideItsCarrierLeavesItAtRestAndTouchesItOnceDetached) {
  struct Case {
    const char* name;
    bool throughPlainEntity;  // the rider hangs below an entity without a body
    bool belowAnotherRider;   // and below a second kinematic body riding on the carrier
  } cases[] = {{"child", false, false}, {"grandchild", true, false}, {"below a rider", false, true}};
  // A fresh engine per case.
  struct World : EngineWorld {
    // A gtest fixture is abstract until TestBody is defined, so this empty override lets a test
    // build its own instances. gtest runs no SetUp or TearDown for an object made this way.
    void TestBody() override {}
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.floor("Floor");
    Entity& carrier = w.entity("Carrier", {0.0f, 0.9f, 0.0f});
    carrier.add<RigidBody>(8.0f).setFreezeRotation(true);
    carrier.add<Collider>(ColliderShape::Capsule, Vec3(0.35f, 1.8f, 0.0f));
    w.record(carrier);
    // The rest position is taken only after settling, so that the later drift check measures the
    // rider's effect and not the carrier finding its place on the floor.
    w.step(20);  // settled
    const Vec3 rest = carrier.position();

    // The holder is the entity the rider will hang from. It starts as the carrier itself and moves
    // one level down for each of the two optional links, which both keep the carrier as an
    // ancestor.
    Entity* holder = &carrier;
    if (c.throughPlainEntity) {
      holder = &w.entity("Pivot", {0.0f, 0.0f, 0.0f}, holder);
    }
    if (c.belowAnotherRider) {
      // This second rider sits 3 above the carrier's centre, clear of its capsule, so it adds a
      // kinematic body to the chain without an overlap of its own.
      holder = &w.entity("Upper", {0.0f, 3.0f, 0.0f}, holder);
      holder->add<RigidBody>(1.0f, true);
      holder->add<Collider>(ColliderShape::Sphere, Vec3(0.3f, 0.0f, 0.0f));
    }
    // Spawned somewhere else and attached inside the carrier, as the spawners do.
    Entity& rider = w.entity("Rider", {0.3f, 0.9f, 5.0f});
    rider.add<RigidBody>(8.0f, true);
    rider.add<Collider>(ColliderShape::Capsule, Vec3(0.35f, 1.8f, 0.0f));
    rider.setParent(holder);
    // No step runs between creation and this move, so the world first sees the rider where it
    // overlaps the carrier. The axes are 0.3 apart and the radii add up to 0.7, which makes the
    // overlap 0.4 deep.
    rider.setPosition({0.3f, 0.9f, 0.0f});
    w.step(60);
    // All reports to the carrier, less its enters and stays with the floor, must leave nothing.
    // Contact with the rider or the upper body would leave a remainder, and so would losing touch
    // with the floor.
    EXPECT_EQ(w.log.countFor("Carrier") - w.log.count("Carrier", Hook::CollisionEnter, "Floor") -
                  w.log.count("Carrier", Hook::CollisionStay, "Floor"),
              0)
        << "the carrier touches nothing but the floor";
    EXPECT_LT(glm::length(carrier.position() - rest), 0.01f);
    EXPECT_LT(glm::length(carrier.get<RigidBody>()->velocity()), 0.05f);

    // Detached (the ring takes a fighter off its carrier): they are two bodies again.
    rider.setParent(nullptr);
    w.step(10);
    EXPECT_EQ(w.log.count("Carrier", Hook::CollisionEnter, "Rider"), 1);
    // The rider is kinematic and cannot be pushed back, and it sits on the +x side, so the carrier
    // alone gives way, towards -x.
    EXPECT_LT(carrier.position().x, rest.x - 0.05f) << "the rider pushes the carrier away";
  }
}

TEST_F(Physics, KinematicSwitchAndRotationLockAtRunTime) {
  Entity& b = ball("Ball", {0.0f, 10.0f, 0.0f}, 0.5f, 1.0f, true);
  auto& rb = *b.get<RigidBody>();
  step(10);
  EXPECT_FLOAT_EQ(b.position().y, 10.0f) << "a kinematic body stays where its entity is";
  // The order matters: the switch comes first and the velocity after it, both before the next
  // step. At 1 m/s the body must then move by exactly one kFixedStep along x.
  rb.setKinematic(false);
  rb.setVelocity(Vec3(1.0f, 0.0f, 0.0f));  // set after the switch in the same frame: kept
  step();
  EXPECT_NEAR(b.position().x, kFixedStep, 1e-5f);
  EXPECT_LT(b.position().y, 10.0f);

  rb.setAngularVelocity(Vec3(0.0f, 3.0f, 0.0f));
  step(5);
  EXPECT_GT(std::abs(b.eulerAngles().y), 1.0f);
  rb.setFreezeRotation(true);
  step();
  // The reference rotation is read one step after the freeze, once the setting has reached the
  // simulation. The spin from before must not carry on from there.
  const Quat held = b.rotation();
  step(5);
  EXPECT_NEAR(glm::dot(held, b.rotation()), 1.0f, 1e-6f) << "a frozen body keeps its rotation";
}

// ---------------------------------------------------------------- contacts and triggers

TEST_F(Physics, RestingBodyReportsOneEnterAStayPerStepAndAnExitWhenLiftedToBothEntities) {
  // The second round puts the collider on a child entity. The reports must still name the body's
  // entity, and the child that owns the shape must hear them as well.
  for (const bool onChild : {false, true}) {
    SCOPED_TRACE(onChild ? "collider on a child of the body" : "collider on the body's entity");
    Engine fresh;
    addWorldSystems(fresh);
    EventLog events;
    Entity& ground = fresh.create("Floor");
    // The floor is 1 thick and centred at -0.5, so its top is at 0 and a ball of radius 0.5 at
    // height 0.5 just touches it.
    ground.setPosition({0.0f, -0.5f, 0.0f});
    auto& groundCollider = ground.add<Collider>(ColliderShape::Box, Vec3(20.0f, 1.0f, 20.0f));
    ground.add<Recorder>(events);
    Entity& b = fresh.create("Ball");
    b.setPosition({0.0f, 0.5f, 0.0f});
    auto& rb = b.add<RigidBody>(1.0f);
    b.add<Recorder>(events);
    Entity* shapeEntity = &b;
    if (onChild) {
      shapeEntity = &fresh.create("BallShape", &b);
      shapeEntity->add<Recorder>(events);
    }
    auto& ballCollider = shapeEntity->add<Collider>(ColliderShape::Sphere, Vec3(0.5f, 0.0f, 0.0f));

    auto run = [&](int n) {
      for (int k = 0; k < n; ++k) {
        // The counter goes up before the frame, so the reports of a frame carry that frame's
        // number, and the first frame is step 1.
        ++events.step;
        fresh.frame(kFixedStepSeconds);
      }
    };
    run(50);
    const std::vector<uint64_t> enter = events.steps("Floor", Hook::CollisionEnter);
    ASSERT_EQ(enter.size(), 1u);
    EXPECT_LE(enter[0], 2u);
    // The step of the enter has no stay of its own. With an enter in step 1, steps 2 to 50 give 49
    // stays, and any gap in between would lower the count.
    EXPECT_EQ(events.count("Floor", Hook::CollisionStay), int(50 - enter[0]));
    EXPECT_EQ(events.steps("Ball", Hook::CollisionEnter), enter);
    EXPECT_EQ(events.count("Ball", Hook::CollisionStay), int(50 - enter[0]));
    EXPECT_EQ(events.count("Floor", Hook::CollisionEnter, "Ball"), 1) << "the other party is the body's entity";
    EXPECT_EQ(events.count("Ball", Hook::CollisionEnter, "Floor"), 1);
    if (onChild) {
      EXPECT_EQ(events.steps("BallShape", Hook::CollisionEnter), enter);
    }
    for (const Report& r : events.reports) {
      // Each side is told about the other one: the floor gets the ball's collider and body, while
      // the ball and its child get the floor's collider and no body.
      if (r.receiver == "Floor") {
        EXPECT_EQ(r.collider, &ballCollider);
        EXPECT_EQ(r.body, &rb);
      } else {
        EXPECT_EQ(r.collider, &groundCollider);
        EXPECT_EQ(r.body, nullptr) << "a static collider has no body";
      }
    }

    // Lifting the ball through its entity breaks the contact without a velocity. The exit belongs
    // to step 51, the first after the 50 above, and that step must not add another stay.
    b.setPosition({0.0f, 10.0f, 0.0f});
    run(10);
    EXPECT_EQ(events.steps("Floor", Hook::CollisionExit), std::vector<uint64_t>{51});
    EXPECT_EQ(events.steps("Ball", Hook::CollisionExit), std::vector<uint64_t>{51});
    EXPECT_EQ(events.count("Floor", Hook::CollisionStay), int(50 - enter[0]));
  }
}

TEST_F(Physics, TriggerReportsEnterStayPerStepAndExitToTheZoneAndToTheBody) {
  Entity& zone = entity("Zone", {0.0f, 0.0f, 0.0f});
  // The zone reaches from -1 to 1 in height, so a ball of radius 0.5 overlaps it while its centre
  // is between 1.5 and -1.5. There is no floor, and the ball falls out at the bottom.
  zone.add<Collider>(ColliderShape::Box, Vec3(2.0f), Vec3(0.0f), true);
  record(zone);
  Entity& b = ball("Ball", {0.0f, 2.0f, 0.0f});
  record(b);
  step(80);  // falls through the zone and out of its bottom
  ASSERT_EQ(log.count("Zone", Hook::TriggerEnter, "Ball"), 1);
  ASSERT_EQ(log.count("Zone", Hook::TriggerExit, "Ball"), 1);
  const uint64_t in = log.steps("Zone", Hook::TriggerEnter)[0];
  const uint64_t out = log.steps("Zone", Hook::TriggerExit)[0];
  // At least a few steps must lie between enter and exit, or the count of stays below would prove
  // little.
  EXPECT_GT(out, in + 5);
  // Neither the enter step nor the exit step has a stay: an enter in step 16 and an exit in step
  // 40 would leave 23.
  EXPECT_EQ(log.count("Zone", Hook::TriggerStay), int(out - in - 1)) << "one stay per step in between";
  for (Hook h : {Hook::TriggerEnter, Hook::TriggerStay, Hook::TriggerExit}) {
    // Whole lists of step numbers are compared, so the ball must get each report in the same step
    // as the zone, not merely the same number of them.
    EXPECT_EQ(log.steps("Ball", h, "Zone"), log.steps("Zone", h, "Ball")) << "the body hears the same";
  }
  EXPECT_EQ(log.count("Zone", Hook::CollisionEnter) + log.count("Ball", Hook::CollisionEnter), 0);
  EXPECT_LT(b.position().y, -1.5f) << "a trigger does not hold a body up";
}

TEST_F(Physics, KinematicBodyReportsWithDynamicBodiesOnly) {
  struct Case {
    const char* what;
    bool staticOther;
    bool trigger;
    bool kinematicOther;
    bool reports;
  } cases[] = {{"static solid", true, false, false, false},
               {"static trigger", true, true, false, false},
               {"kinematic", false, false, true, false},
               {"dynamic", false, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine fresh;
    addWorldSystems(fresh);
    EventLog events;
    Entity& other = fresh.create("Other");
    other.setPosition({2.0f, 0.0f, 0.0f});
    if (!c.staticOther) {
      // Only the non-static rows get a body here, kinematic or dynamic as the row says. A collider
      // without a body counts as static.
      other.add<RigidBody>(1.0f, c.kinematicOther).setFreezeRotation(true);
    }
    other.add<Collider>(ColliderShape::Box, Vec3(1.0f), Vec3(0.0f), c.trigger);
    other.add<Recorder>(events);
    Entity& mover = fresh.create("Mover");
    mover.add<RigidBody>(1.0f, true);
    mover.add<Collider>(ColliderShape::Box, Vec3(1.0f));
    mover.add<Recorder>(events);
    // Game code slides the kinematic body through the other one; gravity pulls a dynamic one away,
    // but not before they have met.
    for (int k = 0; k < 40; ++k) {
      // The mover goes from 0 to 3.9 in steps of 0.1. Both boxes are 1 wide and the other one
      // stands at 2, so they meet at x = 1, when k is 10, and the mover then passes right through.
      mover.setPosition({0.1f * float(k), 0.0f, 0.0f});
      ++events.step;
      fresh.frame(kFixedStepSeconds);
    }
    // Hooks of every kind are counted, and for both entities, so a silent pair has to be silent on
    // both sides.
    EXPECT_EQ(events.countFor("Mover") > 0, c.reports);
    EXPECT_EQ(events.countFor("Other") > 0, c.reports);
  }
}

// Destroys or switches off another entity from inside the first contact hook of a step.
class Remover : public Behaviour {
 public:
  // The target is held as an EntityRef and resolved at each use, because it may be gone by the
  // time a later contact calls the hook again.
  Remover(EntityRef target, bool destroy) : target_(target), destroy_(destroy) {}
  std::string typeName() const override { return "Remover"; }
  void onCollisionEnter(const Collision&) override {
    Entity* t = target_.get();
    if (!t) {
      return;
    }
    if (destroy_) {
      // Destruction waits for the end of the frame, so the target still exists while the rest of
      // this step's contacts are handed out. Its own contact has to be held back all the same.
      engine().destroy(t);
    } else {
      t->setActive(false);
    }
  }

 private:
  EntityRef target_;
  bool destroy_;
};

TEST_F(Physics, EventsOfAnEntityDestroyedOrDeactivatedInTheSameStepAreNotDeliveredToIt) {
  for (const bool destroy : {true, false}) {
    SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
    Engine fresh;
    addWorldSystems(fresh);
    EventLog events;
    Entity& ground = fresh.create("Floor");
    ground.setPosition({0.0f, -0.5f, 0.0f});
    ground.add<Collider>(ColliderShape::Box, Vec3(20.0f, 1.0f, 20.0f));
    ground.add<Recorder>(events);
    // The balls are built alike and stand 4 apart, so both touch the floor in the same step and
    // never each other.
    auto makeBall = [&](const char* name, float x) -> Entity& {
      Entity& e = fresh.create(name);
      e.setPosition({x, 0.5f, 0.0f});
      e.add<RigidBody>(1.0f);
      e.add<Collider>(ColliderShape::Sphere, Vec3(0.5f, 0.0f, 0.0f));
      e.add<Recorder>(events);
      return e;
    };
    Entity& first = makeBall("First", -2.0f);
    Entity& second = makeBall("Second", 2.0f);
    first.add<Remover>(EntityRef(second), destroy);  // both land in the same step
    for (int k = 0; k < 5; ++k) {
      ++events.step;
      fresh.frame(kFixedStepSeconds);
    }
    EXPECT_EQ(events.count("First", Hook::CollisionEnter), 1);
    // This holds only if First's contact is delivered before Second's, since it is First's hook
    // that removes the other ball.
    EXPECT_EQ(events.countFor("Second"), 0) << "nothing reaches the removed entity";
    EXPECT_EQ(events.count("Floor", Hook::CollisionStay, "Second"), 0) << "and it is out of the world";
    // Out of five steps the first brings the enter, which leaves four stays. The removal of one
    // ball must not disturb the contact of the other.
    EXPECT_EQ(events.count("Floor", Hook::CollisionStay, "First"), 4);
  }
}

TEST_F(Physics, InactiveEntitiesLeaveTheSimulationAndComeBackFresh) {
  floor("Floor");
  record(*engine.scene().findByName("Floor"));
  Entity& b = ball("Ball", {0.0f, 0.5f, 0.0f});
  record(b);
  Entity& hanging = ball("Hanging", {5.0f, 3.0f, 0.0f});
  hanging.setActive(false);
  step(10);
  EXPECT_FLOAT_EQ(hanging.position().y, 3.0f) << "an inactive body does not move";
  EXPECT_FALSE(raycast(engine, {5.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 6.5f)) << "nor is it hit";
  ASSERT_EQ(log.count("Floor", Hook::CollisionEnter, "Ball"), 1);

  b.setActive(false);
  step(5);
  // Ten steps gave one enter and nine stays. The five steps without the ball must leave that
  // number as it was.
  EXPECT_EQ(log.count("Floor", Hook::CollisionStay, "Ball"), 9) << "no stays while it is away";
  // The counts survive this call: the check below expects two enters in all, one from before the
  // pause and one from after it.
  log.forget("Ball");
  b.setActive(true);
  hanging.setActive(true);
  step(5);
  EXPECT_EQ(log.count("Floor", Hook::CollisionEnter, "Ball"), 2) << "back in: a fresh enter";
  EXPECT_LT(hanging.position().y, 3.0f);
}

TEST_F(Physics, RemovingABodyLeavesItsColliderStaticAndRemovingAColliderTakesItOut) {
  Entity& b = ball("Ball", {0.0f, 10.0f, 0.0f});
  Entity& c = ball("Other", {5.0f, 10.0f, 0.0f});
  step(2);
  // One ball loses its body and keeps its collider, the other loses its collider and keeps its
  // body. The two halves must be able to go separately, each without taking the other along.
  engine.destroy(b.get<RigidBody>());
  engine.destroy(c.get<Collider>());
  step(10);
  // The height is read only after some steps, because destruction takes effect at the end of a
  // frame and the ball may fall a little further until then.
  const float y = b.position().y;
  step(10);
  EXPECT_FLOAT_EQ(b.position().y, y) << "without its body the ball stays put";
  const RaycastHit hit = raycast(engine, {0.0f, 20.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 30.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.entity, &b);
  // A collider without a body reports its own entity as the body's entity, so callers get a usable
  // entity for static hits too.
  EXPECT_EQ(hit.bodyEntity, &b);
  // The ray reaches down to -20, far below anything the other ball can have fallen to, so a miss
  // means that the collider has gone and not just moved.
  EXPECT_FALSE(raycast(engine, {5.0f, 20.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 40.0f)) << "a removed collider is gone";
  EXPECT_LT(c.position().y, 9.5f) << "its body still falls";
}

// Within a frame the same ray is asked again and again (every fighter behaviour of a character casts
// it); the repeat must answer exactly as a fresh cast would after whatever happened in between.
TEST_F(Physics, RepeatedRayInAFrameAnswersAsAFreshCast) {
  struct Case {
    const char* between;
    const char* expected;  // entity hit by the repeat, "" for none
  } cases[] = {{"nothing", "Near"},
               {"near switched off", "Far"},
               {"both switched off", "Floor"},
               {"near destroyed", "Near"},  // destruction waits for the frame's end
               {"floor switched off", "Near"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.between);
    Engine fresh;
    addWorldSystems(fresh);
    auto body = [&](const char* name, Vec3 at, bool dynamic) -> Entity& {
      Entity& e = fresh.create(name);
      e.setPosition(at);
      if (dynamic) {
        // Despite the parameter's name the body is kinematic, so the box stays where it is put and
        // the distances do not change between casts.
        e.add<RigidBody>(1.0f, true);
      }
      e.add<Collider>(ColliderShape::Box, Vec3(1.0f));
      return e;
    };
    Entity& floorBox = body("Floor", {0.0f, -5.0f, 0.0f}, false);
    Entity& near = body("Near", {0.0f, 0.0f, 0.0f}, true);
    Entity& far = body("Far", {0.0f, -2.0f, 0.0f}, false);
    fresh.frame(kFixedStepSeconds);
    const Vec3 from(0.0f, 5.0f, 0.0f), down(0.0f, -1.0f, 0.0f);
    // This first cast gives the answer that a repeat could reuse. The changes below come before
    // the next frame, so no physics step gets a chance to refresh the world in between.
    const RaycastHit first = raycast(fresh, from, down, 20.0f);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.entity, &near);
    // The label becomes a std::string because comparing two const char pointers with == would
    // compare addresses and not text.
    const std::string between = c.between;
    if (between == "near switched off") {
      near.setActive(false);
    }
    if (between == "both switched off") {
      near.setActive(false), far.setActive(false);
    }
    if (between == "near destroyed") {
      fresh.destroy(&near);
    }
    if (between == "floor switched off") {
      floorBox.setActive(false);
    }
    const RaycastHit again = raycast(fresh, from, down, 20.0f);
    EXPECT_EQ(again ? again.entity->name() : std::string(), c.expected);
    // The second cast may itself have stored a new answer, so the third checks that this one is
    // right as well.
    const RaycastHit third = raycast(fresh, from, down, 20.0f);
    EXPECT_EQ(third ? third.entity->name() : std::string(), c.expected) << "and so does the next repeat";
    if (again) {
      EXPECT_FLOAT_EQ(again.distance, third.distance);
    }
  }
  // A step moves the world on: the same ray finds the kinematic box where its entity has gone.
  Entity& mover = ball("Mover", {10.0f, 0.0f, 0.0f}, 0.5f, 1.0f, true);
  step();
  // The mover has to be found here first; otherwise the miss after its move would prove nothing.
  ASSERT_TRUE(raycast(engine, {10.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 20.0f));
  mover.setPosition({14.0f, 0.0f, 0.0f});
  step();
  EXPECT_FALSE(raycast(engine, {10.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 20.0f));
}

TEST_F(Physics, SceneReloadStartsAFreshWorld) {
  // The builder runs for every load of the scene. The log is captured by reference and outlives
  // both loads, so it adds up the reports of the old ball and the new one.
  engine.addScene("Pit", [&](Engine& e) {
    Entity& f = e.create("Floor");
    f.setPosition({0.0f, -0.5f, 0.0f});
    f.add<Collider>(ColliderShape::Box, Vec3(20.0f, 1.0f, 20.0f));
    Entity& b = e.create("Ball");
    b.setPosition({0.0f, 0.5f, 0.0f});
    b.add<RigidBody>(1.0f);
    b.add<Collider>(ColliderShape::Sphere, Vec3(0.5f, 0.0f, 0.0f));
    b.add<Recorder>(log);
  });
  engine.startScene("Pit");
  step(10);
  EXPECT_EQ(log.count("Ball", Hook::CollisionEnter), 1);
  engine.loadScene("Pit");
  step();  // the reload happens at the end of this frame
  log.forget("Ball");
  step(10);
  // The floor and the ball of the new scene are the whole world. Leftovers from the first load
  // would raise the number to as many as 4.
  EXPECT_EQ(physics().world().stats().objects, 2u);
  // Each load contributes one enter. The new ball must report its own landing even though it has
  // the name and place of the old one.
  EXPECT_EQ(log.count("Ball", Hook::CollisionEnter), 2);
  EXPECT_NEAR(engine.scene().findByName("Ball")->position().y, 0.5f, 0.05f);
}

// ---------------------------------------------------------------- scale

TEST_F(Physics, ScaledEntitiesHaveScaledColliders) {
  struct Case {
    const char* what;
    bool body;
    bool kinematic;
    bool scaleParent;
  } cases[] = {{"static box", false, false, false},
               {"static box under a scaled parent", false, false, true},
               {"kinematic body", true, true, false},
               {"dynamic body", true, false, false},
               {"dynamic body under a scaled parent", true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine fresh;
    addWorldSystems(fresh);
    Entity& root = fresh.create("Root");
    root.setPosition({0.0f, 50.0f, 0.0f});
    // Without a scaled parent the root itself is the box. With one, the box is a child at the
    // parent's origin, so scaling the root changes its size but not its place.
    Entity& e = c.scaleParent ? fresh.create("Box", &root) : root;
    if (c.body) {
      e.add<RigidBody>(1.0f, c.kinematic);
    }
    e.add<Collider>(ColliderShape::Box, Vec3(1.0f));
    Entity& scaled = c.scaleParent ? root : e;
    scaled.setLocalScale(Vec3(2.0f));
    // Distance from 5 to the side along -x: 5 minus the half size.
    auto sideDistance = [&] {
      fresh.frame(kFixedStepSeconds);
      const Vec3 p = e.position();
      const RaycastHit h = raycast(fresh, p + Vec3(5.0f, 0.0f, 0.0f), Vec3(-1.0f, 0.0f, 0.0f), 10.0f);
      EXPECT_TRUE(h);
      // A miss returns 0, which also fails the distance checks and avoids reading a hit that is
      // not there.
      return h ? h.distance : 0.0f;
    };
    EXPECT_NEAR(sideDistance(), 5.0f - 1.0f, 0.01f);
    scaled.setLocalScale(Vec3(3.0f, 1.0f, 1.0f));  // as a power-up board grows a character
    // From here on the box is already in the world, so the scale has to be applied to an existing
    // collider and not only when one is made. Only x grows: 1 * 3 / 2 = 1.5.
    EXPECT_NEAR(sideDistance(), 5.0f - 1.5f, 0.01f);
    scaled.setLocalScale(Vec3(0.5f));
    EXPECT_NEAR(sideDistance(), 5.0f - 0.25f, 0.01f);
  }
}

// ---------------------------------------------------------------- ray casts and picks

TEST_F(Physics, RayCastHitsTheFirstColliderAlongItsLengthAndMissesPastIt) {
  Entity& a = entity("A", {2.0f, 0.0f, 0.0f});
  a.add<Collider>(ColliderShape::Box, Vec3(1.0f));
  Entity& b = entity("B", {4.0f, 0.0f, 0.0f});
  b.add<Collider>(ColliderShape::Box, Vec3(1.0f), Vec3(0.0f), true);  // triggers are hit too
  Entity& carrier = entity("Carrier", {6.0f, 0.0f, 0.0f});
  carrier.add<RigidBody>(1.0f, true);
  Entity& part = entity("Part", {0.0f, 0.0f, 0.0f}, &carrier);
  auto& partCollider = part.add<Collider>(ColliderShape::Sphere, Vec3(0.5f, 0.0f, 0.0f));
  step();

  // The near faces along the x axis are at 1.5 for A, 3.5 for B and 5.5 for Part. A ray that
  // starts inside a shape passes over it: from x = 2 inside A, the next hit is B at 3.5 - 2 = 1.5.
  struct Case {
    const char* what;
    Vec3 origin;
    float length;
    const char* entity;  // nullptr: no hit
    float distance;
  } cases[] = {{"first along the ray", {0, 0, 0}, 10.0f, "A", 1.5f},
               {"ends before the first", {0, 0, 0}, 1.4f, nullptr, 0.0f},
               {"starts inside the first", {2, 0, 0}, 10.0f, "B", 1.5f},
               {"starts inside the trigger", {4, 0, 0}, 10.0f, "Part", 1.5f},
               {"past everything", {7, 0, 0}, 10.0f, nullptr, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RaycastHit h = raycast(engine, c.origin, Vec3(1.0f, 0.0f, 0.0f), c.length);
    if (!c.entity) {
      EXPECT_FALSE(h);
      // A miss has no entity, point or normal to look at, so the remaining checks apply to hits
      // only.
      continue;
    }
    ASSERT_TRUE(h);
    EXPECT_EQ(h.entity->name(), c.entity);
    EXPECT_NEAR(h.distance, c.distance, 1e-3f);
    EXPECT_NEAR(h.point.x, c.origin.x + c.distance, 1e-3f);
    EXPECT_NEAR(h.normal.x, -1.0f, 1e-3f);
  }
  // This direction has a length of 2. Which collider is hit must not depend on that; the distance
  // is not looked at here.
  const RaycastHit p = raycast(engine, {4.0f, 0.0f, 0.0f}, Vec3(2.0f, 0.0f, 0.0f), 10.0f);
  EXPECT_EQ(p.collider, &partCollider);
  EXPECT_EQ(p.bodyEntity, &carrier) << "a child's collider reports its body's entity";

  // No step follows the switch, so the ray has to check the state of the entity itself. With A
  // passed over, the next face is B's at 3.5.
  a.setActive(false);  // this frame, before the next step
  const RaycastHit skip = raycast(engine, {0.0f, 0.0f, 0.0f}, Vec3(1.0f, 0.0f, 0.0f), 10.0f);
  ASSERT_TRUE(skip);
  EXPECT_EQ(skip.entity, &b) << "an entity switched off is not hit, even before the next step";
  EXPECT_NEAR(skip.distance, 3.5f, 1e-3f);
}

// Counts presses and releases separately, so a test can tell which of the two reached an entity
// and how often.
class PointerProbe : public Behaviour {
 public:
  std::string typeName() const override { return "PointerProbe"; }
  void onPointerDown(const PointerEvent&) override { ++downs; }
  void onPointerUp(const PointerEvent&) override { ++ups; }
  int downs = 0;
  int ups = 0;
};

TEST_F(Physics, PointerPressAtAnEntitysScreenPositionReachesItsBehaviour) {
  Entity& cam = entity("Camera", {0.0f, 2.0f, -10.0f});
  auto& camera = cam.add<Camera>(60.0f);
  Entity& target = entity("Target", {1.5f, 2.5f, 0.0f});
  // A kinematic target does not fall, so the screen position worked out once below stays right for
  // all the frames that follow.
  target.add<RigidBody>(1.0f, true);
  auto& probe = target.add<PointerProbe>();
  // The collider sits on a child: the press goes to the body's entity.
  Entity& shape = entity("Shape", {0.0f, 0.0f, 0.0f}, &target);
  shape.add<Collider>(ColliderShape::Sphere, Vec3(0.5f, 0.0f, 0.0f));
  auto& childProbe = shape.add<PointerProbe>();
  step();

  Vec2 px;
  ASSERT_TRUE(camera.worldToScreen(target.position(), engine.screenSize(), px));
  // The offset is in screen pixels. A frame follows each press and each release, because the
  // checks below rely on the input having been handled by then.
  engine.pointerPress(px + Vec2(200.0f, 0.0f));  // beside it: nothing
  step();
  engine.pointerRelease(px + Vec2(200.0f, 0.0f));
  step();
  EXPECT_EQ(probe.downs, 0);
  engine.pointerPress(px);
  step();
  EXPECT_EQ(probe.downs, 1);
  // The collider that was hit belongs to the child, yet the child's own behaviour hears nothing;
  // the press goes to the entity that carries the body.
  EXPECT_EQ(childProbe.downs, 0);
  engine.pointerRelease(px);
  step();
  // This is the count over both releases, so the earlier one beside the target must not have
  // reached it either.
  EXPECT_EQ(probe.ups, 1);
}

}  // namespace
}  // namespace bb::test
