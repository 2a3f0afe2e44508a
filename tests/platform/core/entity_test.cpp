// Entity on its own: attaching and detaching keep the world pose, world values follow the parent
// chain, find() walks child names and sees inactive ones, the active flag comes from every
// ancestor, creation serials belong to one engine, and a kept component look-up answers as a fresh
// one would.
#include <gtest/gtest.h>

#include <functional>

#include "platform/Engine.h"
#include "platform/RigidBody.h"

using namespace bb;

namespace {

void expectNear(Vec3 a, Vec3 b, const char* what) { EXPECT_NEAR(glm::distance(a, b), 0.0f, 1e-4f) << what; }
void expectSameRotation(Quat a, Quat b) { EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f); }

struct EntityFixture : ::testing::Test {
  Engine engine;
  Entity& parent = engine.create("parent");
  Entity& child = engine.create("child");
  void SetUp() override {
    parent.setPosition(Vec3(4, 1, -2));
    parent.setEulerAngles(Vec3(0, 90, 0));
    parent.setLocalScale(Vec3(2.0f));
    child.setPosition(Vec3(1, 2, 3));
    child.setEulerAngles(Vec3(10, 20, 30));
  }
};

TEST_F(EntityFixture, AttachingAndDetachingKeepTheWorldPose) {
  const Vec3 p = child.position();
  const Quat r = child.rotation();
  child.setParent(&parent);
  expectNear(child.position(), p, "world position kept on attach");
  expectSameRotation(child.rotation(), r);
  expectNear(child.lossyScale(), Vec3(1.0f), "world scale kept on attach");
  expectNear(child.localScale(), Vec3(0.5f), "local scale undoes the parent's");
  child.setParent(nullptr);
  expectNear(child.position(), p, "world position kept on detach");
  expectSameRotation(child.rotation(), r);
  expectNear(child.localPosition(), p, "a root's local values are its world values");
}

TEST_F(EntityFixture, AttachingWithoutKeepingTheWorldKeepsTheLocalPose) {
  child.setLocalPosition(Vec3(1, 0, 0));
  child.setParent(&parent, false);
  expectNear(child.localPosition(), Vec3(1, 0, 0), "local kept");
  // Parent turned 90 degrees about y and scaled 2: its +x is world -z, two metres long.
  expectNear(child.position(), Vec3(4, 1, -4), "world through the parent");
  parent.setPosition(Vec3(0.0f));
  expectNear(child.position(), Vec3(0, 0, -2), "a child follows its parent");
}

TEST_F(EntityFixture, NoEntityBecomesItsOwnAncestor) {
  child.setParent(&parent);
#ifdef NDEBUG
  parent.setParent(&child);
  child.setParent(&child);
  EXPECT_EQ(parent.parent(), nullptr);
  EXPECT_EQ(child.parent(), &parent);
#endif
  EXPECT_TRUE(child.isDescendantOf(parent));
  EXPECT_FALSE(parent.isDescendantOf(child));
}

TEST_F(EntityFixture, FindWalksChildNamesAndSeesInactiveOnes) {
  Entity& b = engine.create("b", &parent);
  Entity& c = engine.create("c", &b);
  engine.create("c", &parent);  // same name one level up: paths tell them apart
  b.setActive(false);
  EXPECT_EQ(parent.find("b/c"), &c);
  EXPECT_EQ(parent.find("b"), &b);
  EXPECT_EQ(parent.find(""), &parent);
  EXPECT_EQ(parent.find("b/x"), nullptr);
  EXPECT_EQ(parent.find("x/c"), nullptr);
  EXPECT_EQ(engine.scene().findPath("parent/b/c"), &c);
}

TEST_F(EntityFixture, ActiveInHierarchyNeedsEveryAncestorActive) {
  Entity& grandchild = engine.create("grandchild", &child);
  child.setParent(&parent);
  parent.setActive(false);
  EXPECT_TRUE(grandchild.activeSelf());
  EXPECT_FALSE(grandchild.activeInHierarchy());
  child.setActive(false);
  parent.setActive(true);
  EXPECT_FALSE(grandchild.activeInHierarchy()) << "its own parent is still off";
  child.setActive(true);
  EXPECT_TRUE(grandchild.activeInHierarchy());
  grandchild.setParent(nullptr);
  parent.setActive(false);
  EXPECT_TRUE(grandchild.activeInHierarchy()) << "detached, it no longer follows";
}

TEST(EntitySerials, EachEngineCountsItsOwn) {
  Engine a, b;
  const uint64_t first = a.create("x").serial();
  a.create("y");
  EXPECT_EQ(b.create("x").serial(), first) << "another engine's creations do not move this one's count";
  EXPECT_LT(first, a.create("z").serial());
}

// Every change to the entity's components, one after the other: after each the kept look-up
// answers what Entity::get does, so a destroyed component never reads through it.
TEST(CachedComponent, AnswersAsAFreshLookUpAfterEveryChange) {
  Engine engine;
  Entity& e = engine.create("e");
  CachedComponent<RigidBody> cache;
  RigidBody* first = nullptr;
  RigidBody* second = nullptr;
  const struct {
    const char* step;
    std::function<void()> change;
  } steps[] = {
      {"none yet", [] {}},
      {"another class added", [&] { e.add<Collider>(ColliderShape::Sphere, Vec3(0.5f)); }},
      {"one added", [&] { first = &e.add<RigidBody>(); }},
      {"a second added", [&] { second = &e.add<RigidBody>(); }},
      {"the first destroyed", [&] { engine.destroy(first); }},
      {"the first freed", [&] { engine.frame(1.0 / 60); }},
      {"the second destroyed", [&] { engine.destroy(second); }},
      {"the second freed", [&] { engine.frame(1.0 / 60); }},
      {"a new one added", [&] { e.add<RigidBody>(); }},
  };
  for (const auto& s : steps) {
    s.change();
    EXPECT_EQ(cache.get(e), e.get<RigidBody>()) << s.step;
    EXPECT_EQ(cache.get(e), e.get<RigidBody>()) << s.step << ", asked again";
  }
}

// A new entity may take a freed one's memory and reach the same count of changes (here one
// component, a body every other time): the look-up still answers for the entity it is given.
TEST(CachedComponent, NeverAnswersForAnotherEntity) {
  Engine engine;
  CachedComponent<RigidBody> cache;
  for (int k = 0; k < 8; ++k) {
    Entity& e = engine.create("e");
    if (k % 2 == 0) {
      e.add<RigidBody>();
    } else {
      e.add<Collider>(ColliderShape::Sphere, Vec3(0.5f));
    }
    EXPECT_EQ(cache.get(e), e.get<RigidBody>()) << "entity " << k;
    engine.destroy(&e);
    engine.frame(1.0 / 60);
  }
}

}  // namespace
