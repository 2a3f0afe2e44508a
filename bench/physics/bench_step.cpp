// One physics step with N upright capsule characters crowding in a ring (a floor box with four
// walls), each pushed toward the centre every step as fighters close in on each other, so the
// crowd stays awake, dense and colliding. The same scene runs twice: through PhysicsWorld (with
// its contact diff and id lookups) and on a plain Bullet world with the same settings and no
// wrapper; BM_StepBothAlternating steps the two in turn and reports wrapped / plain as "ratio".
// The third run is the whole engine: the characters are entities with RigidBody and Collider
// components, stepped by Engine::frame through the PhysicsSystem (transform sync, write-back to the
// entities, event delivery); BM_StepEngineAlternating reports engine / plain as "ratio".
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/RigidBody.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using namespace bb::phys;

constexpr float kRadius = 0.3f;
constexpr float kHeight = 1.8f;  // tip to tip
constexpr float kMass = 70.0f;
constexpr float kSpacing = 0.75f;
constexpr float kPull = 3.0f;      // m/s^2 toward the ring's centre
constexpr int kWarmupSteps = 300;  // long enough for the crowd to close into a jostling pile

struct Layout {
  int columns;
  float half;  // half size of the ring's floor
  std::vector<glm::vec3> starts;
};

Layout layout(int n) {
  Layout l;
  l.columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  const float extent = 0.5f * kSpacing * static_cast<float>(l.columns - 1);
  l.half = extent + 2.0f;
  for (int i = 0; i < n; ++i) {
    const float x = -extent + kSpacing * static_cast<float>(i % l.columns);
    // NOLINTNEXTLINE(bugprone-integer-division): whole rows and turns, on purpose
    const float z = -extent + kSpacing * static_cast<float>(i / l.columns);
    l.starts.push_back({x, 0.5f * kHeight + 0.01f, z});
  }
  return l;
}

// Floor top at y = 0, walls 2 high around it.
std::vector<std::pair<glm::vec3, glm::vec3>> ringBoxes(float half) {
  return {{{0, -0.5f, 0}, {half + 1, 0.5f, half + 1}},
          {{half + 0.5f, 1, 0}, {0.5f, 1, half + 1}},
          {{-half - 0.5f, 1, 0}, {0.5f, 1, half + 1}},
          {{0, 1, half + 0.5f}, {half + 1, 1, 0.5f}},
          {{0, 1, -half - 0.5f}, {half + 1, 1, 0.5f}}};
}

glm::vec3 pullToward(glm::vec3 p) {
  const glm::vec2 d(-p.x, -p.z);
  const float len = glm::length(d);
  if (len < 1e-3f) {
    return glm::vec3(0.0f);
  }
  return glm::vec3(d.x, 0.0f, d.y) / len * (kPull * kMass);
}

// --- through the wrapper -------------------------------------------------------------------------

struct WrappedScene {
  PhysicsWorld world;
  std::vector<ObjectId> characters;

  explicit WrappedScene(int n) {
    const Layout l = layout(n);
    for (const auto& [center, half] : ringBoxes(l.half)) {
      ColliderDesc c;
      c.shape = Shape::Box;
      c.halfExtents = half;
      ObjectDesc d;
      d.position = center;
      d.colliders = {&c, 1};
      world.create(d);
    }
    ColliderDesc body;
    body.shape = Shape::Capsule;
    body.radius = kRadius;
    body.height = kHeight;
    for (size_t i = 0; i < l.starts.size(); ++i) {
      body.user = i + 1;
      ObjectDesc d;
      d.kind = BodyKind::Dynamic;
      d.mass = kMass;
      d.lockRotation = true;
      d.position = l.starts[i];
      d.user = i + 1;
      d.colliders = {&body, 1};
      characters.push_back(world.create(d));
    }
  }

  void step() {
    for (ObjectId c : characters) {
      world.addForce(c, pullToward(world.pose(c).position));
    }
    world.step();
  }
};

// --- plain Bullet, same settings -----------------------------------------------------------------

struct PlainScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  explicit PlainScene(int n) {
    world.setGravity(btVector3(kGravity.x, kGravity.y, kGravity.z));
    world.setForceUpdateAllAabbs(false);
    const Layout l = layout(n);
    for (const auto& [center, half] : ringBoxes(l.half)) {
      shapes.push_back(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)));
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shapes.back().get());
      o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(center.x, center.y, center.z)));
      o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      o->forceActivationState(ISLAND_SLEEPING);
      statics.push_back(std::move(o));
    }
    shapes.push_back(std::make_unique<btCapsuleShape>(kRadius, kHeight - 2 * kRadius));
    btCollisionShape* capsule = shapes.back().get();
    btVector3 inertia;
    capsule->calculateLocalInertia(kMass, inertia);
    for (const glm::vec3& p : l.starts) {
      btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, capsule, inertia);
      info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
      auto b = std::make_unique<btRigidBody>(info);
      b->setAngularFactor(0.0f);
      world.addRigidBody(b.get());
      bodies.push_back(std::move(b));
    }
  }

  ~PlainScene() {
    for (auto& b : bodies) {
      world.removeRigidBody(b.get());
    }
    for (auto& o : statics) {
      world.removeCollisionObject(o.get());
    }
  }

  void step() {
    for (auto& b : bodies) {
      const btVector3& o = b->getWorldTransform().getOrigin();
      const glm::vec3 f = pullToward({o.x(), o.y(), o.z()});
      b->applyCentralForce(btVector3(f.x, f.y, f.z));
      b->activate();
    }
    world.stepSimulation(bb::kFixedStep, 0);
  }
};

// --- through the engine: entities, components, PhysicsSystem -----------------------------------

struct EngineScene {
  bb::Engine engine;
  std::vector<bb::RigidBody*> bodies;

  explicit EngineScene(int n) {
    engine.addSystem(std::make_unique<bb::PhysicsSystem>(engine));
    const Layout l = layout(n);
    for (const auto& [center, half] : ringBoxes(l.half)) {
      bb::Entity& e = engine.create("Ring");
      e.setPosition(center);
      e.add<bb::Collider>(bb::ColliderShape::Box, half * 2.0f);
    }
    for (const glm::vec3& p : l.starts) {
      bb::Entity& e = engine.create("Character");
      e.setPosition(p);
      auto& rb = e.add<bb::RigidBody>(kMass);
      rb.setFreezeRotation(true);
      rb.friction = 0.5f;  // Bullet's default, as in the other two worlds
      e.add<bb::Collider>(bb::ColliderShape::Capsule, bb::Vec3(kRadius, kHeight, 0.0f));
      bodies.push_back(&rb);
    }
  }

  // One frame of exactly one fixed step.
  void step() {
    for (bb::RigidBody* rb : bodies) {
      rb->addForce(pullToward(rb->entity().position()));
    }
    engine.frame(bb::kFixedStepSeconds);
  }
};

int touchingManifolds(btCollisionDispatcher& d) {
  int n = 0;
  for (int i = 0; i < d.getNumManifolds(); ++i) {
    n += d.getManifoldByIndexInternal(i)->getNumContacts() > 0;
  }
  return n;
}

template <class Scene>
std::unique_ptr<Scene> warmScene(int n) {
  auto s = std::make_unique<Scene>(n);
  for (int i = 0; i < kWarmupSteps; ++i) {
    s->step();
  }
  return s;
}

// One scene per N and world, warmed up once and kept across the single-world benchmarks.
template <class Scene>
Scene& sceneFor(int n) {
  static std::map<int, std::unique_ptr<Scene>> scenes;
  auto& s = scenes[n];
  if (!s) {
    s = warmScene<Scene>(n);
  }
  return *s;
}

void BM_StepWrapped(benchmark::State& state) {
  WrappedScene& scene = sceneFor<WrappedScene>(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scene.step();
  }
  state.counters["pairs"] = scene.world.stats().pairs;
}

void BM_StepPlainBullet(benchmark::State& state) {
  PlainScene& scene = sceneFor<PlainScene>(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scene.step();
  }
  state.counters["pairs"] = touchingManifolds(scene.dispatcher);
}

void BM_StepEngine(benchmark::State& state) {
  EngineScene& scene = sceneFor<EngineScene>(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scene.step();
  }
  state.counters["pairs"] = scene.engine.system<bb::PhysicsSystem>()->world().stats().pairs;
}

// Both worlds alternately, timed apart: the machine's load drifts alike over both, so the ratio
// counter holds steady where two separate timings do not. Each run builds both worlds afresh with
// the same warm-up, so they start from the same crowd state whatever ran before.
template <class Wrapped>
void stepAlternating(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto wrappedScene = warmScene<Wrapped>(static_cast<int>(state.range(0)));
  const auto plainScene = warmScene<PlainScene>(static_cast<int>(state.range(0)));
  Wrapped& wrapped = *wrappedScene;
  PlainScene& plain = *plainScene;
  Clock::duration inWrapped{}, inPlain{};
  auto timed = [](auto& scene, Clock::duration& total) {
    const auto t0 = Clock::now();
    scene.step();
    total += Clock::now() - t0;
  };
  bool wrappedFirst = true;  // alternate which one runs with the other's data in cache
  for (auto _ : state) {
    if (wrappedFirst) {
      timed(wrapped, inWrapped);
      timed(plain, inPlain);
    } else {
      timed(plain, inPlain);
      timed(wrapped, inWrapped);
    }
    wrappedFirst = !wrappedFirst;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["wrapped_us"] = std::chrono::duration<double, std::micro>(inWrapped).count() / n;
  state.counters["plain_us"] = std::chrono::duration<double, std::micro>(inPlain).count() / n;
  state.counters["ratio"] = std::chrono::duration<double>(inWrapped) / std::chrono::duration<double>(inPlain);
}

void BM_StepBothAlternating(benchmark::State& state) { stepAlternating<WrappedScene>(state); }
// "wrapped" here is the whole engine step.
void BM_StepEngineAlternating(benchmark::State& state) { stepAlternating<EngineScene>(state); }

// Every character casts a short ray ahead of it through the packed crowd, as each fighter does
// every frame to find whom it faces.
void BM_RayCastsThroughTheCrowd(benchmark::State& state) {
  WrappedScene& scene = sceneFor<WrappedScene>(static_cast<int>(state.range(0)));
  constexpr float kRayLength = 3.0f;
  int64_t hits = 0;
  for (auto _ : state) {
    for (ObjectId c : scene.characters) {
      const glm::vec3 p = scene.world.pose(c).position;
      const glm::vec3 ahead = pullToward(p) + glm::vec3(0.0f, 0.0f, 1e-3f);  // toward the centre
      hits += scene.world.rayCast(p, ahead, kRayLength).has_value();
    }
  }
  state.counters["rays"] = benchmark::Counter(double(scene.characters.size()));
  state.counters["hit_share"] = double(hits) / double(state.iterations() * int64_t(scene.characters.size()));
}

// Fixed step counts keep the cached scenes of the single-world runs at the same step counts.
void crowdSizes(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond)->Arg(100)->Arg(1000)->Arg(4000); }
BENCHMARK(BM_StepWrapped)->Apply(crowdSizes)->Iterations(40);
BENCHMARK(BM_StepPlainBullet)->Apply(crowdSizes)->Iterations(40);
BENCHMARK(BM_StepEngine)->Apply(crowdSizes)->Iterations(40);
BENCHMARK(BM_StepBothAlternating)->Apply(crowdSizes)->Iterations(100);
BENCHMARK(BM_StepEngineAlternating)->Apply(crowdSizes)->Iterations(100);
BENCHMARK(BM_RayCastsThroughTheCrowd)->Apply(crowdSizes)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
