// The navigation system on a real engine: the mesh from a walkable floor box built at scene load,
// agents steering their bodies' horizontal velocity while physics keeps gravity and contacts, the
// first agent of an entity steering alone and alone taking a slot, a full crowd that takes a waiting
// agent in once a slot frees, and what a disabled agent leaves behind.
#include <gtest/gtest.h>

#include "platform/NavAgent.h"
#include "tests/platform/physics/EngineWorld.h"

namespace bb::test {
namespace {

struct Navigation : EngineWorld {
  // A 20 x 20 ring floor with its top at y = 0, and a character standing (or falling) at `start`.
  void SetUp() override {
    engine.addScene("Ring", [this](Engine& e) {
      Entity& f = e.create("Floor");
      f.setPosition({0.0f, -0.5f, 0.0f});
      f.add<Collider>(ColliderShape::Box, Vec3(20.0f, 1.0f, 20.0f)).walkable = true;
      Entity& w = e.create("Walker");
      w.setPosition(start);
      auto& rb = w.add<RigidBody>(8.0f);
      rb.setFreezeRotation(true);
      w.add<Collider>(ColliderShape::Capsule, Vec3(0.35f, 1.8f, 0.0f));
      w.add<NavAgent>();
    });
  }
  void load() {
    engine.startScene("Ring");
    ASSERT_TRUE(navigation().lastBuild().ok) << navigation().lastBuild().message;
  }
  Entity& walker() { return *engine.scene().findByName("Walker"); }
  NavAgent& agent(size_t k = 0) { return *walker().getAll<NavAgent>().at(k); }
  RigidBody& body() { return *walker().get<RigidBody>(); }
  float distanceTo(Vec3 p) { return glm::length(Vec2(walker().position().x - p.x, walker().position().z - p.z)); }
  bool walkTo(Vec3 p, double seconds) {
    for (int k = 0; k < int(seconds / kFixedStepSeconds); ++k) {
      if (distanceTo(p) < 0.5f) {
        return true;
      }
      step();
    }
    return distanceTo(p) < 0.5f;
  }
  Vec3 start{-6.0f, 0.9f, 0.0f};
};

TEST_F(Navigation, AgentWalksToItsDestinationOnTheFloorMesh) {
  start = Vec3(-6.0f, 2.5f, -2.0f);  // dropped onto the floor: off the mesh until it lands
  load();
  const Vec3 goal(6.0f, 0.0f, 3.0f);
  agent().setDestination(goal);
  step(10);
  EXPECT_LT(walker().position().y, 2.5f) << "gravity stays with physics while it falls";
  EXPECT_NEAR(walker().position().x, -6.0f, 1e-3f) << "not steered in the air";
  ASSERT_TRUE(walkTo(goal, 8.0));
  EXPECT_NEAR(walker().position().y, 0.9f, 0.05f) << "it walks on the floor, held up by its contacts";
  step(100);
  EXPECT_LT(distanceTo(goal), 0.5f) << "and stays there";
  EXPECT_LT(glm::length(agent().desiredVelocity()), 0.5f);
}

TEST_F(Navigation, DisabledAgentStopsItsBodyUnlessGameCodeMovesItItself) {
  for (const bool gameSetsVelocity : {false, true}) {
    SCOPED_TRACE(gameSetsVelocity ? "game code sets a velocity as it disables" : "game code only disables");
    engine.startScene("Ring");  // a fresh scene for each case
    ASSERT_TRUE(navigation().lastBuild().ok);
    agent().setDestination({6.0f, 0.0f, 0.0f});
    step(50);  // under way
    ASSERT_GT(std::abs(body().velocity().x), 2.0f);
    agent().setEnabled(false);
    if (gameSetsVelocity) {
      body().setVelocity(Vec3(0.0f, 0.0f, 2.0f));
    }
    step(2);
    const Vec3 held = walker().position();
    step(25);
    const Vec3 moved = walker().position() - held;
    if (gameSetsVelocity) {
      EXPECT_GT(moved.z, 0.3f) << "the game's own velocity is left alone";
      EXPECT_LT(std::abs(moved.x), 0.05f);
    } else {
      EXPECT_LT(glm::length(Vec2(moved.x, moved.z)), 0.02f) << "it stops at once, not sliding on";
      EXPECT_LT(glm::length(Vec2(body().velocity().x, body().velocity().z)), 0.01f);
    }
    EXPECT_EQ(agent().desiredVelocity(), Vec3(0.0f));
    agent().setEnabled(true);
    EXPECT_TRUE(walkTo({6.0f, 0.0f, 0.0f}, 8.0)) << "enabled again, it carries on";
  }
}

TEST_F(Navigation, OnlyTheFirstAgentOfAnEntitySteersItsBodyAndTakesASlot) {
  load();
  NavAgent& second = walker().add<NavAgent>();
  for (int k = 0; k < 20; ++k) {
    walker().add<NavAgent>();  // a fighter armed again and again
  }
  agent().setDestination({6.0f, 0.0f, 0.0f});
  second.setDestination({-6.0f, 0.0f, 8.0f});
  ASSERT_TRUE(walkTo({6.0f, 0.0f, 0.0f}, 8.0)) << "the second agent does not pull it aside";
  EXPECT_EQ(agent(1).desiredVelocity(), Vec3(0.0f));
  EXPECT_EQ(navigation().state(agent(1)), nav::AgentState::Disabled);
  EXPECT_EQ(navigation().world().agentCount(), 1) << "the others take no slot of the crowd";

  engine.destroy(&agent(0));  // the second becomes the first
  EXPECT_TRUE(walkTo({-6.0f, 0.0f, 8.0f}, 10.0));
  EXPECT_EQ(navigation().world().agentCount(), 1);
}

TEST(NavigationPool, AFullCrowdTakesAWaitingAgentInOnceASlotFrees) {
  Engine engine{3};
  std::string reported;
  nav::WorldSettings settings;
  settings.maxAgents = 2;
  settings.initialCapacity = 1;
  settings.report = [&](std::string_view m) { reported += std::string(m) + "\n"; };
  engine.addSystem(std::make_unique<NavSystem>(engine, settings));
  engine.addSystem(std::make_unique<PhysicsSystem>(engine));
  engine.addScene("Ring", [](Engine& e) {
    Entity& f = e.create("Floor");
    f.setPosition({0.0f, -0.5f, 0.0f});
    f.add<Collider>(ColliderShape::Box, Vec3(20.0f, 1.0f, 20.0f)).walkable = true;
    for (int k = 0; k < 3; ++k) {
      Entity& w = e.create("Walker" + std::to_string(k));
      w.setPosition({-6.0f, 0.9f, 4.0f * float(k - 1)});
      w.add<RigidBody>(8.0f).setFreezeRotation(true);
      w.add<Collider>(ColliderShape::Capsule, Vec3(0.35f, 1.8f, 0.0f));
      w.add<NavAgent>().setDestination({6.0f, 0.0f, 4.0f * float(k - 1)});
    }
  });
  engine.startScene("Ring");
  auto step = [&](int n) {
    for (int k = 0; k < n; ++k) {
      engine.frame(kFixedStepSeconds);
    }
  };
  NavSystem& nav = *engine.system<NavSystem>();
  auto agentOf = [&](int k) { return engine.scene().findByName("Walker" + std::to_string(k))->get<NavAgent>(); };
  step(5);
  EXPECT_EQ(nav.world().agentCount(), 2);
  EXPECT_EQ(nav.state(*agentOf(2)), nav::AgentState::Disabled) << "no room yet";
  EXPECT_NE(reported.find("limit"), std::string::npos) << reported;
  engine.destroy(engine.scene().findByName("Walker0"));
  step(100);
  EXPECT_EQ(nav.state(*agentOf(2)), nav::AgentState::Steering) << "it joined once a slot was free";
  EXPECT_GT(engine.scene().findByName("Walker2")->position().x, 0.0f) << "and walks";
}

}  // namespace
}  // namespace bb::test
