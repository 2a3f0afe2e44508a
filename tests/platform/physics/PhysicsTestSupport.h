/*
 * Builds collider descriptions and objects for physics tests and checks the world's contact events
 * while a test runs. The fixture's step advances the world once and at once hands it to the log,
 * which compares the begin, persist and end lists with the pairs it holds open. Tests then query
 * the stored history by collider ids. A test that removes or disables an object must tell the log
 * to forget it before the next step, or its open pairs fail as neither persisted nor ended.
 */
#pragma once
// Test support for the physics world: builders for common objects and a contact log that checks
// the event contract on every step as the events arrive (sorted lists, a pair in one list per
// step, begin only for closed pairs, persist or end for every open pair).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace bb::phys::test {

inline ColliderDesc box(glm::vec3 half, uint64_t user = 0, bool trigger = false) {
  ColliderDesc d;
  d.shape = Shape::Box;
  d.halfExtents = half;
  d.user = user;
  d.trigger = trigger;
  return d;
}

inline ColliderDesc sphere(float radius, uint64_t user = 0, bool trigger = false) {
  ColliderDesc d;
  d.shape = Shape::Sphere;
  d.radius = radius;
  d.user = user;
  d.trigger = trigger;
  return d;
}

inline ColliderDesc capsule(float radius, float height, uint64_t user = 0) {
  ColliderDesc d;
  d.shape = Shape::Capsule;
  d.radius = radius;
  d.height = height;
  d.user = user;
  return d;
}

// Takes the description by value, so it can wrap another builder: at(sphere(0.5f, 1), {-1, 0, 0}).
inline ColliderDesc at(ColliderDesc d, glm::vec3 offset) {
  d.offset = offset;
  return d;
}

enum class EventType { Begin, Persist, End };

struct LoggedEvent {
  uint64_t step = 0;
  EventType type = EventType::Begin;
  ContactPair pair;
};

class ContactLog {
 public:
  using Key = std::pair<ColliderId, ColliderId>;

  // Call exactly once after each world step: a skipped step loses its begins and ends, and a
  // repeated call finds the same begins already open.
  void record(const PhysicsWorld& world) {
    const ContactEvents& e = world.events();
    const uint64_t step = world.stepCount();
    // Checks run against the state before this step, since open_ changes as the lists are read. A
    // pair in both begin and persist therefore fails as not open.
    const std::set<Key> openBefore = open_;
    // Shared by all three lists, so a pair is also caught when it appears in two different ones.
    std::set<Key> seen;
    auto check = [&](const std::vector<ContactPair>& list, EventType type, const char* name) {
      EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                                 [](const ContactPair& x, const ContactPair& y) { return keyOf(x) < keyOf(y); }))
          << name << " list not sorted at step " << step;
      for (const ContactPair& p : list) {
        const Key k = keyOf(p);
        EXPECT_LT(p.a.collider, p.b.collider) << name << ": side a must hold the smaller collider id";
        EXPECT_TRUE(seen.insert(k).second) << "pair reported twice in step " << step;
        const bool wasOpen = openBefore.count(k) != 0;
        if (type == EventType::Begin) {
          EXPECT_FALSE(wasOpen) << "begin for an open pair at step " << step;
          open_.insert(k);
        } else {
          EXPECT_TRUE(wasOpen) << name << " for a pair that is not open at step " << step;
          if (type == EventType::End) {
            open_.erase(k);
          }
        }
        events_.push_back({step, type, p});
      }
    };
    check(e.begin, EventType::Begin, "begin");
    check(e.persist, EventType::Persist, "persist");
    check(e.end, EventType::End, "end");
    for (const Key& k : openBefore) {
      EXPECT_TRUE(seen.count(k)) << "open pair neither persisted nor ended at step " << step;
    }
  }

  // The world drops the pairs of removed and disabled objects without an end.
  void forget(ObjectId object) {
    // Keys hold only collider ids, so the object's pairs are found through the history. Every open
    // pair has a logged begin, and erasing a closed one does nothing.
    for (const LoggedEvent& ev : events_) {
      if (ev.pair.a.object == object || ev.pair.b.object == object) {
        open_.erase(keyOf(ev.pair));
      }
    }
  }

  int count(EventType type, ColliderId x, ColliderId y) const { return static_cast<int>(steps(type, x, y).size()); }

  std::vector<uint64_t> steps(EventType type, ColliderId x, ColliderId y) const {
    // Callers may name the colliders in either order; stored keys have the smaller id first.
    const Key k = x < y ? Key{x, y} : Key{y, x};
    std::vector<uint64_t> out;
    for (const LoggedEvent& ev : events_) {
      if (ev.type == type && keyOf(ev.pair) == k) {
        out.push_back(ev.step);
      }
    }
    return out;
  }

  // Every event that names the collider, on either side.
  int involving(ColliderId c) const {
    return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const LoggedEvent& ev) {
      return ev.pair.a.collider == c || ev.pair.b.collider == c;
    }));
  }

  bool isOpen(ColliderId x, ColliderId y) const { return open_.count(x < y ? Key{x, y} : Key{y, x}) != 0; }
  const std::vector<LoggedEvent>& events() const { return events_; }

 private:
  // Keeps the sides as reported instead of sorting them; record checks that a is the smaller.
  static Key keyOf(const ContactPair& p) { return {p.a.collider, p.b.collider}; }

  std::set<Key> open_;
  std::vector<LoggedEvent> events_;
};

// A world, its contact log, and the warnings it reported.
class PhysicsFixture : public ::testing::Test {
 protected:
  PhysicsFixture() {
    world.setWarningSink([this](std::string_view msg) { warnings.emplace_back(msg); });
  }

  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      world.step();
      // Recorded inside the loop so each step's events are read before the next: step(200) on a
      // resting ball logs one begin and 199 persists.
      log.record(world);
    }
  }

  ObjectId make(BodyKind kind, glm::vec3 position, std::vector<ColliderDesc> colliders, float mass = 1.0f,
                glm::vec3 scale = glm::vec3(1.0f), bool lockRotation = false, uint64_t user = 0) {
    ObjectDesc d;
    d.kind = kind;
    d.mass = mass;
    d.position = position;
    d.scale = scale;
    d.lockRotation = lockRotation;
    d.user = user;
    // Refers to the by-value parameter, which stays alive until create returns.
    d.colliders = colliders;
    return world.create(d);
  }

  // A 40 x 1 x 40 box whose top face is y = 0.
  ObjectId floorBox(uint64_t user = 0) { return make(BodyKind::Static, {0, -0.5f, 0}, {box({20, 0.5f, 20}, user)}); }

  // For objects with one collider. Fetch the id before removing the object, because afterwards the
  // list is empty and this fails and returns a default id.
  ColliderId only(ObjectId o) {
    const auto cs = world.colliders(o);
    EXPECT_EQ(cs.size(), 1u);
    return cs.empty() ? ColliderId{} : cs[0];
  }

  PhysicsWorld world;
  ContactLog log;
  std::vector<std::string> warnings;
};

}  // namespace bb::phys::test
