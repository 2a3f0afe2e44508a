#pragma once
// A bare ring for the fighter and ring-contact behaviours: the ring's templates (death effects,
// splashes), fighters placed by hand, and a stand-in ray caster so that the forward ray works without
// the physics system. The ray caster treats every collider as a sphere of radius size.x around its
// entity (the characters' capsules are upright, and the fighters' rays run level), skips colliders
// the ray starts in, as the engine's ray cast does, and returns the nearest hit within the length.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/Animation.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/NavAgent.h"
#include "platform/RigidBody.h"
#include "ring/Enemy.h"
#include "ring/PLAYERAI.h"

namespace bb {
void registerRingTemplates(Engine& e);  // content/Ring.cpp
}

namespace bb::test {

inline constexpr const char* kArenaScene = "Arena";
inline constexpr float kFighterRadius = 0.35f;

class SphereRays : public WorldSystem {
 public:
  explicit SphereRays(Engine& e) : engine_(e) {}
  int casts = 0;  // every ray asked for
  bool raycast(Vec3 origin, Vec3 dir, float length, RaycastHit& out) override {
    ++casts;
    const Vec3 d = glm::normalize(dir);
    float best = length;
    Collider* hit = nullptr;
    for (Collider* c : engine_.scene().componentsOf<Collider>()) {
      const Vec3 centre = c->entity().position() + c->center;
      const float r = c->size.x;
      const Vec3 oc = origin - centre;
      if (glm::dot(oc, oc) <= r * r) {
        continue;  // starts inside
      }
      const float b = glm::dot(oc, d);
      const float disc = b * b - (glm::dot(oc, oc) - r * r);
      if (disc < 0.0f) {
        continue;
      }
      const float t = -b - std::sqrt(disc);
      if (t < 0.0f || t > best) {
        continue;
      }
      best = t;
      hit = c;
    }
    if (!hit) {
      return false;
    }
    out.collider = hit;
    out.entity = &hit->entity();
    RigidBody* body = hit->attachedRigidbody();
    out.bodyEntity = body ? &body->entity() : &hit->entity();
    out.distance = best;
    out.point = origin + d * best;
    return true;
  }

 private:
  Engine& engine_;
};

struct Arena {
  Engine engine;
  std::ostringstream trace;

  explicit Arena(uint64_t seed = 1) : engine(seed) {
    engine.addSystem(std::make_unique<SphereRays>(engine));
    registerRingTemplates(engine);
    engine.addScene(kArenaScene, [](Engine&) {});
    engine.trace().setSink(&trace);
    engine.startScene(kArenaScene);
  }

  SharedState& shared() { return engine.state<SharedState>(); }
  Scene& scene() { return engine.scene(); }
  void frame(double dt = 1.0 / 60.0) { engine.frame(dt); }
  void frames(int n) {
    for (int k = 0; k < n; ++k) {
      frame();
    }
  }

  // A character of a side as it stands in the ring before it is armed: tagged, a dynamic body, an
  // upright capsule, the side's animator, facing along `facing`.
  Entity& character(bool enemy, Vec3 at, Vec3 facing = Vec3(0, 0, 1), const char* name = "Fighter") {
    Entity& e = engine.create(name);
    e.setTag(enemy ? "EnemyFighter" : "PlayerFighter");
    e.add<RigidBody>(8.0f).setFreezeRotation(true);
    e.add<Collider>(ColliderShape::Capsule, Vec3(kFighterRadius, 1.8f, 0.0f));
    auto& a = e.add<Animator>(characterController(enemy));
    for (const char* p : {"Jump", "JumpEnd", "Walk", "Dance", "UpperCut"}) {
      a.addBool(p);
    }
    a.addFloat("Speed", 1.0f);
    e.setPosition(at);
    e.setRotation(lookRotation(facing));
    return e;
  }
  // A character armed as the ring arms it: its side's fighter behaviour and a navigation agent.
  Fighter& fighter(bool enemy, Vec3 at, Vec3 facing = Vec3(0, 0, 1), const char* name = "Fighter") {
    Entity& e = character(enemy, at, facing, name);
    Fighter* f = enemy ? static_cast<Fighter*>(&e.add<Enemy>()) : static_cast<Fighter*>(&e.add<PLAYERAI>());
    e.add<NavAgent>();
    return *f;
  }

  static bool param(Entity& e, const char* name) { return e.get<Animator>()->getBool(name); }
  size_t live(std::string_view name) {
    size_t n = 0;
    for (Entity* e : scene().entities()) {
      n += !e->destroyPending() && e->name() == name ? 1 : 0;
    }
    return n;
  }
  size_t traced(std::string_view event) const {
    std::istringstream in(trace.str());
    size_t n = 0;
    for (std::string line; std::getline(in, line);) {
      n += line.find("\"event\":\"" + std::string(event) + "\"") != std::string::npos;
    }
    return n;
  }
};

}  // namespace bb::test
