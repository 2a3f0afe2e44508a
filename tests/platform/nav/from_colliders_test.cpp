// What navigation reads from colliders: only static, solid, active walkable boxes reach the mesh, in
// world space through their parents' scale and turn; an agent's feet sit at the bottom of its first
// solid collider.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/Engine.h"
#include "platform/RigidBody.h"
#include "platform/nav/FromColliders.h"

namespace bb {
namespace {

TEST(WalkableBoxes, OnlyStaticSolidActiveBoxesInWorldSpace) {
  Engine engine{1};
  Entity& stage = engine.create("Stage");
  stage.setPosition({1.0f, 2.0f, 3.0f});
  stage.setRotation(glm::angleAxis(glm::radians(90.0f), Vec3(0.0f, 1.0f, 0.0f)));
  stage.setLocalScale({2.0f, 3.0f, 4.0f});
  Entity& floor = engine.create("Floor");
  floor.setParent(&stage, false);
  floor.add<Collider>(ColliderShape::Box, Vec3(1.0f, 0.5f, 2.0f), Vec3(0.0f, 0.0f, 1.0f)).walkable = true;

  engine.create("Plain").add<Collider>(ColliderShape::Box, Vec3(5.0f));  // not walkable
  engine.create("Trigger").add<Collider>(ColliderShape::Box, Vec3(5.0f), Vec3(0.0f), true).walkable = true;
  engine.create("Ball").add<Collider>(ColliderShape::Sphere, Vec3(1.0f)).walkable = true;
  Entity& raft = engine.create("Raft");
  raft.add<RigidBody>(5.0f);
  raft.add<Collider>(ColliderShape::Box, Vec3(5.0f)).walkable = true;
  Entity& hidden = engine.create("Hidden");
  hidden.add<Collider>(ColliderShape::Box, Vec3(5.0f)).walkable = true;
  hidden.setActive(false);

  const auto boxes = walkableBoxes(engine.scene());
  ASSERT_EQ(boxes.size(), 1u);
  // The centre's local +z offset of 1 is scaled by 4 and turned onto +x.
  EXPECT_NEAR(glm::length(boxes[0].center - Vec3(5.0f, 2.0f, 3.0f)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(boxes[0].halfExtents - Vec3(1.0f, 0.75f, 4.0f)), 0.0f, 1e-5f);
  EXPECT_NEAR(std::abs(glm::dot(boxes[0].rotation, stage.rotation())), 1.0f, 1e-5f);
}

struct FeetCase {
  const char* name;
  friend void PrintTo(const FeetCase& c, std::ostream* os) { *os << c.name; }
  ColliderShape shape;
  Vec3 size, center;
  float scaleY;
  bool triggerFirst;  // a trigger collider comes before the solid one
  float feet;
};

class FeetOffset : public ::testing::TestWithParam<FeetCase> {};

TEST_P(FeetOffset, IsTheBottomOfTheFirstSolidCollider) {
  const FeetCase& c = GetParam();
  Engine engine{1};
  Entity& e = engine.create("Walker");
  e.setLocalScale({1.0f, c.scaleY, 1.0f});
  if (c.triggerFirst) {
    e.add<Collider>(ColliderShape::Box, Vec3(9.0f), Vec3(0.0f), true);
  }
  e.add<Collider>(c.shape, c.size, c.center);
  EXPECT_FLOAT_EQ(feetOffset(e), c.feet);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FeetOffset,
    ::testing::Values(
        FeetCase{"capsule", ColliderShape::Capsule, {0.35f, 1.8f, 0.0f}, {}, 1.0f, false, 0.9f},
        FeetCase{"raised_capsule", ColliderShape::Capsule, {0.35f, 1.8f, 0.0f}, {0, 0.4f, 0}, 1.0f, false, 0.5f},
        FeetCase{"sphere", ColliderShape::Sphere, {0.5f, 0.0f, 0.0f}, {}, 1.0f, false, 0.5f},
        FeetCase{"scaled_box", ColliderShape::Box, {1.0f, 2.0f, 1.0f}, {}, 1.5f, false, 1.5f},
        FeetCase{"trigger_skipped", ColliderShape::Box, {1.0f, 2.0f, 1.0f}, {}, 1.0f, true, 1.0f},
        // Centred above its origin: the feet are not below the origin.
        FeetCase{"floating", ColliderShape::Box, {1.0f, 1.0f, 1.0f}, {0, 2.0f, 0}, 1.0f, false, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FeetOffsetWithoutCollider, IsZero) {
  Engine engine{1};
  EXPECT_EQ(feetOffset(engine.create("Ghost")), 0.0f);
}

}  // namespace
}  // namespace bb
