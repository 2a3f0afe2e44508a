// Whole frames of the real level (hooks, physics, navigation, animation) with characters fighting in
// the ring, half on each side: the frame budget the game keeps at 60 Hz.
//
// Every case reports, per timed frame: the frame ("frame_ms"), the thread CPU time inside Bullet's
// own step ("bullet_ms", and the frame's cost over it, "ratio"), inside Bullet's ray walks with their
// shape tests ("ray_ms", and "rays" cast), the navigation system's step and Detour's crowd update
// within it ("nav_ms", "crowd_ms"), and what is left for everything else, our share, as a percentage
// of the frame ("ours_pct"); within our share, Bullet's own box refresh that the first ray after a
// step runs for the bodies that step moved ("aabb_ms": work the next step would do otherwise); the
// frames that ran a physics step on their own ("step_frame_ms", the 50 of 60 at 60 Hz that carry
// the load), the distinct fighting characters ("fighters") and their fighter behaviours
// ("behaviours"; a character gets one more each time its ring contact begins
// again), and the heap allocations per frame ("allocs").
//
// - BM_LevelFrame: N characters dropped onto the ring as crowd members become fighters through the
//   ring's own arrival rules: a collapsing pile more than a fight; 60 frames are timed after 0.5 s.
// - BM_RingHeld: a ring that keeps N characters alive: the death-effect templates are withdrawn, so
//   a landed punch removes nobody (the fighters' rules for a missing effect), and one that falls out
//   is replaced by a fresh drop. The timed frames see a steady crowd ("fighters" is the mean of
//   distinct fighting characters over them, "fewest" the least, "standing" the mean share of
//   fighters on their feet on the floor). 400 dropped hold about 340 fighters.
// - BM_RingFight: a steady fight of N distinct fighters standing on a ring grown to hold them at
//   about the held ring's density, blue and red set out like a chessboard so that every one has an
//   opponent at hand; punches remove nobody, one that falls out is set back on its square.
// - BM_AutoplayDoubling: a whole level played by the built-in player while every flight of either
//   side raises the argument's number of doubling requests, one every other frame, as 2x gates do:
//   the crowds grow fourfold from one argument to the next; mean and worst frame and the peak
//   number of entities (about twenty per character).
// Run pinned to one core (taskset -c N) for numbers that compare.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "app/AutoPlayer.h"
#include "content/CharacterTuning.h"
#include "content/Content.h"
#include "content/Layout.h"
#include "flow/Outcome.h"
#include "flow/SharedState.h"
#include "platform/Engine.h"
#include "platform/RigidBody.h"
#include "platform/ThreadClock.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "ring/Enemy.h"
#include "ring/PLAYERAI.h"
#include "ring/StrandedFighter.h"

using namespace bb;

// Every heap allocation of the program is counted, so the timed frames can report theirs. (GCC
// cannot see that the replaced operator new is malloc, hence the pragma.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
uint64_t gAllocations = 0;
}
void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) {
    return p;
  }
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kSettleFrames = 30;  // 0.5 s
constexpr int kTimedFrames = 60;

phys::WorldStats physicsStats(Engine& engine) {
  auto* physics = engine.system<PhysicsSystem>();
  return physics ? physics->world().stats() : phys::WorldStats{};
}

struct Census {
  size_t characters = 0;  // distinct entities with at least one fighter behaviour
  size_t behaviours = 0;
};

Census fighters(const Scene& scene) {
  Census c;
  std::set<const Entity*> seen;
  for (const auto* f : scene.componentsOf<PLAYERAI>()) {
    seen.insert(&f->entity()), ++c.behaviours;
  }
  for (const auto* f : scene.componentsOf<Enemy>()) {
    seen.insert(&f->entity()), ++c.behaviours;
  }
  c.characters = seen.size();
  return c;
}

// The share of fighting characters on their feet on the ring's floor (not on top of others, not
// in the air).
double standingShare(const Scene& scene, float half) {
  std::set<const Entity*> seen;
  for (const auto* f : scene.componentsOf<PLAYERAI>()) {
    seen.insert(&f->entity());
  }
  for (const auto* f : scene.componentsOf<Enemy>()) {
    seen.insert(&f->entity());
  }
  const float feet = layout::kRingTop + tuning::kCharacterHeight * 0.5f;
  size_t up = 0;
  for (const Entity* e : seen) {
    const Vec3 p = e->position();
    up += std::abs(p.y - feet) < 0.3f && std::abs(p.x) < half && std::abs(p.z) < half;
  }
  return seen.empty() ? 0.0 : double(up) / double(seen.size());
}

// The level scene with N characters dropped over the ring, alternately blue and red; or, on a ring
// grown `scale` times, standing on it in a chessboard.
class Ring {
 public:
  explicit Ring(uint64_t seed, float scale = 1.0f) : engine_(seed), rng_(7), half_(layout::kRingHalf * scale) {
    registerContent(engine_);
    engine_.setCostCounters(true);
    engine_.startScene(kLevelScene);
    if (scale != 1.0f) {
      // Before the first step: physics takes the grown floor as it is, and the mesh is built anew.
      if (Entity* floor = engine_.scene().findByName("Ring")) {
        floor->setLocalScale(Vec3(scale, 1.0f, scale));
      }
      engine_.system<NavSystem>()->sceneLoaded();
    }
    engine_.frame(kFrame);
    blue_ = engine_.findTemplate("PlayerChar1");
    red_ = engine_.findTemplate("EnemyChar1");
  }
  bool ok() const { return blue_ && red_; }
  Engine& engine() { return engine_; }

  void drop(int n) {
    for (int k = 0; k < n; ++k) {
      const bool red = k % 2 == 1;
      const float half = layout::kRingHalf - 1.0f;
      const Vec3 at(rng_.range(-half, half), layout::kRingTop + 0.5f + float(count_++ % 4) * 0.6f,
                    rng_.range(-half, half));
      dropped_.push_back({place(red, at), red, at});
    }
  }
  // N characters on the squares of a grid `pitch` apart, a little off centre each.
  void stand(int n, float pitch) {
    const int side = int(std::ceil(std::sqrt(double(n))));
    const float y = layout::kRingTop + tuning::kCharacterHeight * 0.5f + 0.02f;
    const float start = -pitch * float(side - 1) * 0.5f;
    for (int k = 0; k < n; ++k) {
      const int i = k % side, j = k / side;
      const Vec3 at(start + pitch * float(i) + rng_.range(-0.1f, 0.1f), y,
                    start + pitch * float(j) + rng_.range(-0.1f, 0.1f));
      const bool red = (i + j) % 2 == 1;
      dropped_.push_back({place(red, at), red, at});
    }
  }
  // Replaces every placed character that has been removed, where it first stood.
  void topUp() {
    for (auto& d : dropped_) {
      if (!d.ref) {
        d.ref = place(d.red, d.at);
      }
    }
  }
  float half() const { return half_; }

 private:
  Entity* place(bool red, Vec3 at) {
    Entity& c = engine_.clone(red ? *red_ : *blue_, at, identityRotation());
    for (RigidBody* rb : c.getInChildren<RigidBody>()) {
      rb->setKinematic(false);
    }
    if (auto* s = c.get<StrandedFighter>()) {
      s->ringHalf = half_;
    }
    return &c;
  }

  struct Dropped {
    EntityRef ref;
    bool red = false;
    Vec3 at{0.0f};
  };
  Engine engine_;
  Random rng_;
  float half_;
  const Template* blue_ = nullptr;
  const Template* red_ = nullptr;
  std::vector<Dropped> dropped_;
  int count_ = 0;
};

// A digest of where everything stands, to compare runs of two builds: equal digests, same play.
double digest(const Scene& scene) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  for (const Entity* e : scene.entities()) {
    const Vec3 p = e->position();
    for (float f : {p.x, p.y, p.z}) {
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      mix(bits);
    }
    for (char c : e->tag()) {
      mix(uint64_t(c));
    }
  }
  return double(h % 1000003);
}

NavSystem::Stats navigationStats(Engine& engine) {
  auto* nav = engine.system<NavSystem>();
  return nav ? nav->stats() : NavSystem::Stats{};
}

// Frame, Bullet and navigation time of the timed frames, as counters.
struct FrameClock {
  double frame = 0.0, bullet = 0.0, ray = 0.0, aabb = 0.0, nav = 0.0, crowd = 0.0, stepping = 0.0;
  uint64_t allocations = 0, rays = 0;
  int frames = 0, steppingFrames = 0;
  template <class F>
  void time(Engine& engine, F&& f) {
    const uint64_t a0 = gAllocations;
    const NavSystem::Stats n0 = navigationStats(engine);
    const phys::WorldStats p0 = physicsStats(engine);
    const uint64_t s0 = engine.system<PhysicsSystem>()->world().stepCount();
    const double t0 = threadSeconds();
    f();
    const double t = threadSeconds() - t0;
    frame += t;
    const phys::WorldStats p1 = physicsStats(engine);
    bullet += p1.bulletSeconds - p0.bulletSeconds;
    ray += p1.raySeconds - p0.raySeconds;
    aabb += p1.aabbSeconds - p0.aabbSeconds;
    rays += p1.rays - p0.rays;
    if (engine.system<PhysicsSystem>()->world().stepCount() != s0) {
      stepping += t;
      ++steppingFrames;
    }
    const NavSystem::Stats n1 = navigationStats(engine);
    nav += n1.stepSeconds - n0.stepSeconds;
    crowd += n1.crowdSeconds - n0.crowdSeconds;
    allocations += gAllocations - a0;
    ++frames;
  }
  void report(benchmark::State& state) const {
    if (frames == 0) {
      return;
    }
    state.counters["frame_ms"] = 1e3 * frame / frames;
    state.counters["bullet_ms"] = 1e3 * bullet / frames;
    state.counters["ratio"] = bullet > 0.0 ? frame / bullet : 0.0;
    state.counters["ray_ms"] = 1e3 * ray / frames;
    state.counters["rays"] = double(rays) / frames;
    state.counters["aabb_ms"] = 1e3 * aabb / frames;
    state.counters["nav_ms"] = 1e3 * nav / frames;
    state.counters["crowd_ms"] = 1e3 * crowd / frames;
    state.counters["ours_pct"] = frame > 0.0 ? 100.0 * (frame - bullet - ray - crowd) / frame : 0.0;
    state.counters["step_frame_ms"] = steppingFrames ? 1e3 * stepping / steppingFrames : 0.0;
    state.counters["allocs"] = double(allocations) / frames;
  }
};

void BM_LevelFrame(benchmark::State& state) {
  Ring ring(1);
  if (!ring.ok()) {
    state.SkipWithError("character templates missing");
    return;
  }
  ring.drop(int(state.range(0)));
  for (int k = 0; k < kSettleFrames; ++k) {
    ring.engine().frame(kFrame);
  }
  FrameClock clock;
  for (auto _ : state) {
    clock.time(ring.engine(), [&] { ring.engine().frame(kFrame); });
  }
  clock.report(state);
  const Census c = fighters(ring.engine().scene());
  state.counters["fighters"] = double(c.characters);
  state.counters["behaviours"] = double(c.behaviours);
  state.counters["digest"] = digest(ring.engine().scene());
}
BENCHMARK(BM_LevelFrame)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Iterations(kTimedFrames)
    ->Unit(benchmark::kMillisecond);

// A ring whose punches remove nobody (the death-effect templates are withdrawn) and whose fallen
// are replaced: `populate` places the characters, 120 frames land and arm them, then the timed
// frames see a steady crowd.
template <class F>
void heldRing(benchmark::State& state, Ring& ring, F&& populate) {
  if (!ring.ok()) {
    state.SkipWithError("character templates missing");
    return;
  }
  ring.engine().removeTemplate("RedSphere");
  ring.engine().removeTemplate("BlueSphere");
  populate();
  for (int k = 0; k < 120; ++k) {
    ring.engine().frame(kFrame);
    ring.topUp();
  }
  FrameClock clock;
  double characters = 0.0, behaviours = 0.0, standing = 0.0;
  size_t least = SIZE_MAX;
  for (auto _ : state) {
    clock.time(ring.engine(), [&] { ring.engine().frame(kFrame); });
    state.PauseTiming();
    const Census c = fighters(ring.engine().scene());
    characters += double(c.characters);
    behaviours += double(c.behaviours);
    standing += standingShare(ring.engine().scene(), ring.half());
    least = std::min(least, c.characters);
    ring.topUp();
    state.ResumeTiming();
  }
  clock.report(state);
  const double frames = double(std::max(clock.frames, 1));
  state.counters["fighters"] = characters / frames;
  state.counters["behaviours"] = behaviours / frames;
  state.counters["fewest"] = double(least);
  state.counters["standing"] = standing / frames;
  state.counters["digest"] = digest(ring.engine().scene());
}

void BM_RingHeld(benchmark::State& state) {
  Ring ring(1);
  heldRing(state, ring, [&] { ring.drop(int(state.range(0))); });
}
BENCHMARK(BM_RingHeld)->Arg(250)->Arg(400)->Arg(500)->Iterations(120)->Unit(benchmark::kMillisecond);

void BM_RingFight(benchmark::State& state) {
  const int n = int(state.range(0));
  // About the held ring's density (1.2 per square unit): squares 0.9 apart, the ring a little wider.
  constexpr float kPitch = 0.9f;
  const float needed = kPitch * std::ceil(std::sqrt(float(n))) * 0.5f + 1.0f;
  Ring ring(1, std::max(1.0f, needed / layout::kRingHalf));
  heldRing(state, ring, [&] { ring.stand(n, kPitch); });
  state.counters["ring_half"] = ring.half();
}
BENCHMARK(BM_RingFight)->Arg(100)->Arg(300)->Arg(1000)->Iterations(120)->Unit(benchmark::kMillisecond);

void BM_AutoplayDoubling(benchmark::State& state) {
  const int doublings = int(state.range(0));
  constexpr double kLevelCap = 240.0;       // game seconds
  constexpr double kRequestGap = 1.5 / 60;  // a served request takes a frame or so
  for (auto _ : state) {
    Engine engine(3);
    registerContent(engine);
    AutoPlayer player(engine, 3);
    SharedState& s = engine.state<SharedState>();
    struct Flight {
      const char* tag;
      bool* request;
      EntityId id;
      int done = 0;
      double last = 0.0;
    } flights[2] = {{"Player2", &s.CharacterSpawn.LeftChar2x, {}}, {"Enemy2", &s.EnemySpawn.EnemyLeftChar2x, {}}};
    engine.pointerStageHook = [&] {
      player.pointerStage();
      const double now = engine.time().time;
      for (Flight& f : flights) {
        Entity* e = engine.scene().findWithTag(f.tag);
        if (!e) {
          continue;
        }
        if (e->id() != f.id) {
          f = Flight{f.tag, f.request, e->id()};
        }
        if (f.done < doublings && now - f.last >= kRequestGap) {
          *f.request = true;
          ++f.done;
          f.last = now;
        }
      }
    };
    engine.startScene(kLevelScene);
    auto& outcome = engine.state<LevelOutcome>();
    double total = 0.0, worst = 0.0;
    size_t peak = 0;
    int frames = 0;
    while (!outcome.decided && engine.time().time < kLevelCap) {
      const double t0 = threadSeconds();
      engine.frame(kFrame);
      const double t = threadSeconds() - t0;
      total += t;
      worst = std::max(worst, t);
      peak = std::max(peak, engine.scene().size());
      ++frames;
    }
    state.counters["frame_ms"] = 1e3 * total / frames;
    state.counters["worst_ms"] = 1e3 * worst;
    state.counters["peak_entities"] = double(peak);
    state.counters["game_s"] = engine.time().time;
  }
}
BENCHMARK(BM_AutoplayDoubling)->Arg(0)->Arg(4)->Arg(16)->Arg(64)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WholeLevelAutoplay(benchmark::State& state) {
  uint64_t seed = 1;
  double gameSeconds = 0;
  for (auto _ : state) {
    Engine engine(seed);
    registerContent(engine);
    AutoPlayer player(engine, seed);
    engine.pointerStageHook = [&] { player.pointerStage(); };
    engine.startScene(kLevelScene);
    auto& o = engine.state<LevelOutcome>();
    while (!o.decided && engine.time().time < 900) {
      engine.frame(1.0 / 60);
    }
    gameSeconds += engine.time().time;
    ++seed;
  }
  state.counters["game_s_per_level"] = gameSeconds / double(state.iterations());
}
BENCHMARK(BM_WholeLevelAutoplay)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
