#pragma once
// Test support for the physics and navigation systems on a real engine: an Engine with both systems
// added (as the content adds them), stepped one fixed step per frame, builders for bodies and
// colliders, and an event recorder whose log checks the hook contract as events arrive (enter only
// for a closed pair, stay and exit only for an open one, at most one report per pair and step, frame
// time inside the hooks is the fixed step).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/Engine.h"
#include "platform/RigidBody.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/PhysicsSystem.h"

namespace bb::test {

enum class Hook { CollisionEnter, CollisionStay, CollisionExit, TriggerEnter, TriggerStay, TriggerExit };

struct Report {
  uint64_t step = 0;
  Hook hook = Hook::CollisionEnter;
  std::string receiver;
  std::string other;
  Collider* collider = nullptr;
  RigidBody* body = nullptr;
};

class EventLog {
 public:
  uint64_t step = 0;  // the fixed step being run, set by the fixture
  std::vector<Report> reports;

  void add(Engine& engine, Report r) {
    r.step = step;
    EXPECT_FLOAT_EQ(engine.dt(), kFixedStep) << "frame time inside a physics hook is the fixed step";
    const bool trigger = r.hook >= Hook::TriggerEnter;
    const int phase = static_cast<int>(r.hook) - (trigger ? 3 : 0);
    const Key key{r.receiver, r.other, trigger};
    const bool open = open_.count(key) != 0;
    if (phase == 0) {
      EXPECT_FALSE(open) << r.receiver << " entered " << r.other << " again at step " << step;
    } else {
      EXPECT_TRUE(open) << r.receiver << " stay/exit with " << r.other << " without enter at step " << step;
    }
    if (phase == 0) {
      open_[key] = step;
    }
    if (phase == 2) {
      open_.erase(key);
    }
    const auto last = lastStep_.find(key);
    EXPECT_TRUE(last == lastStep_.end() || last->second != step)
        << r.receiver << " heard about " << r.other << " twice in step " << step;
    lastStep_[key] = step;
    reports.push_back(std::move(r));
  }

  int count(const std::string& receiver, Hook hook, const std::string& other = "") const {
    int n = 0;
    for (const Report& r : reports) {
      n += r.receiver == receiver && r.hook == hook && (other.empty() || r.other == other);
    }
    return n;
  }
  std::vector<uint64_t> steps(const std::string& receiver, Hook hook, const std::string& other = "") const {
    std::vector<uint64_t> out;
    for (const Report& r : reports) {
      if (r.receiver == receiver && r.hook == hook && (other.empty() || r.other == other)) {
        out.push_back(r.step);
      }
    }
    return out;
  }
  // The world drops the open pairs of a deactivated or removed party without an exit.
  void forget(const std::string& name) {
    std::erase_if(open_,
                  [&](const auto& kv) { return std::get<0>(kv.first) == name || std::get<1>(kv.first) == name; });
  }
  int countFor(const std::string& receiver) const {
    int n = 0;
    for (const Report& r : reports) {
      n += r.receiver == receiver;
    }
    return n;
  }

 private:
  using Key = std::tuple<std::string, std::string, bool>;
  std::map<Key, uint64_t> open_;
  std::map<Key, uint64_t> lastStep_;
};

// Records every contact and trigger hook of its entity, under the entity's name.
class Recorder : public Behaviour {
 public:
  explicit Recorder(EventLog& log) : log_(&log) {}
  std::string typeName() const override { return "Recorder"; }
  void onCollisionEnter(const Collision& c) override { collision(Hook::CollisionEnter, c); }
  void onCollisionStay(const Collision& c) override { collision(Hook::CollisionStay, c); }
  void onCollisionExit(const Collision& c) override { collision(Hook::CollisionExit, c); }
  void onTriggerEnter(Entity& o) override { trigger(Hook::TriggerEnter, o); }
  void onTriggerStay(Entity& o) override { trigger(Hook::TriggerStay, o); }
  void onTriggerExit(Entity& o) override { trigger(Hook::TriggerExit, o); }

 private:
  void collision(Hook h, const Collision& c) {
    ASSERT_NE(c.other, nullptr);
    log_->add(engine(), {0, h, entity().name(), c.other->name(), c.collider, c.body});
  }
  void trigger(Hook h, Entity& o) { log_->add(engine(), {0, h, entity().name(), o.name(), nullptr, nullptr}); }
  EventLog* log_;
};

struct EngineWorld : ::testing::Test {
  Engine engine{3};
  EventLog log;

  EngineWorld() { addWorldSystems(engine); }

  PhysicsSystem& physics() { return *engine.system<PhysicsSystem>(); }
  NavSystem& navigation() { return *engine.system<NavSystem>(); }

  // One frame of exactly one fixed step.
  void step(int n = 1) {
    for (int k = 0; k < n; ++k) {
      ++log.step;
      engine.frame(kFixedStepSeconds);
    }
  }

  Entity& entity(const std::string& name, Vec3 position, Entity* parent = nullptr) {
    Entity& e = engine.create(name, parent);
    if (parent) {
      e.setLocalPosition(position);
    } else {
      e.setPosition(position);
    }
    return e;
  }
  // A static box (a floor, a wall) with its top face at `top`.
  Entity& floor(const std::string& name, float top = 0.0f, Vec3 size = Vec3(20.0f, 1.0f, 20.0f)) {
    Entity& e = entity(name, Vec3(0.0f, top - size.y * 0.5f, 0.0f));
    e.add<Collider>(ColliderShape::Box, size);
    return e;
  }
  Entity& ball(const std::string& name, Vec3 position, float radius = 0.5f, float mass = 1.0f, bool kinematic = false) {
    Entity& e = entity(name, position);
    e.add<RigidBody>(mass, kinematic);
    e.add<Collider>(ColliderShape::Sphere, Vec3(radius, 0.0f, 0.0f));
    return e;
  }
  Recorder& record(Entity& e) { return e.add<Recorder>(log); }
};

}  // namespace bb::test
