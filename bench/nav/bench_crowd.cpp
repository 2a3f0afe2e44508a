// Navigation benchmarks: the ring's mesh build, and the crowd with N fighters in the ring.
//
// The fighters stand in two teams on a grid filling the ring (their radius shrinks to fit as N
// grows, as a full ring would look) and each heads for its mirror image in the other team, so the
// teams meet in the middle and push through each other. Each benchmark plays 10 s of game time at
// 60 frames a second from the same start, so every run measures the same approach and clash.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/nav/NavWorld.h"

namespace {

using namespace bb::nav;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrames = 600;

WalkableBox ringFloor() { return {glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(7.0f, 0.5f, 7.0f)}; }

struct Ring {
  NavWorld nav;
  std::vector<AgentId> ids;
  std::vector<glm::vec3> pos;
  std::vector<int> opponent;

  Ring(int n, Avoidance avoidance) : nav(settings(avoidance)) {
    const WalkableBox floor = ringFloor();
    nav.build(std::span(&floor, 1));
    const int side = static_cast<int>(std::ceil(std::sqrt(double(n))));
    const float spacing = 12.0f / side;
    AgentParams p;
    p.radius = radius(n);
    for (int i = 0; i < n; ++i) {
      const int row = i / side, col = i % side;
      const glm::vec3 at(-6.0f + spacing * (float(col) + 0.5f), 0.0f, -6.0f + spacing * (float(row) + 0.5f));
      pos.push_back(at);
      ids.push_back(nav.addAgent(at, p));
    }
    // The mirror image across z = 0 is in the other team.
    opponent.resize(n);
    for (int i = 0; i < n; ++i) {
      const int row = i / side, col = i % side;
      const int mirror = (side - 1 - row) * side + col;
      opponent[i] = mirror < n ? mirror : i;
    }
  }

  static float radius(int n) {
    const int side = static_cast<int>(std::ceil(std::sqrt(double(n))));
    return std::min(0.3f, 0.4f * 12.0f / side);
  }

  static WorldSettings settings(Avoidance avoidance) {
    WorldSettings s;
    s.avoidance = avoidance;
    return s;
  }

  void moveBodies() {
    for (size_t i = 0; i < ids.size(); ++i) {
      const glm::vec3 v = nav.velocity(ids[i]);
      pos[i].x += v.x * kDt;
      pos[i].z += v.z * kDt;
    }
  }
};

void setArgs(benchmark::internal::Benchmark* b) {
  for (int n : {100, 1000, 2000, 4000}) {
    for (int a : {0, 1, 2, 3}) {
      b->Args({n, a});
    }
  }
  b->ArgNames({"agents", "avoidance"})->Iterations(kFrames)->Unit(benchmark::kMillisecond);
}

// One crowd update: the fighters' destinations are set once, bodies follow their agents.
void BM_CrowdUpdate(benchmark::State& state) {
  Ring ring(static_cast<int>(state.range(0)), static_cast<Avoidance>(state.range(1)));
  for (size_t i = 0; i < ring.ids.size(); ++i) {
    ring.nav.setDestination(ring.ids[i], ring.pos[ring.opponent[i]]);
  }
  for (auto _ : state) {
    ring.nav.update(kDt);
    state.PauseTiming();
    ring.moveBodies();
    for (size_t i = 0; i < ring.ids.size(); ++i) {
      ring.nav.syncPosition(ring.ids[i], ring.pos[i]);
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CrowdUpdate)->Apply(setArgs);

// Everything navigation costs a game frame: sync every body, re-aim every fighter at its
// opponent's current position, one update, read every velocity.
void BM_FighterFrame(benchmark::State& state) {
  Ring ring(static_cast<int>(state.range(0)), static_cast<Avoidance>(state.range(1)));
  for (auto _ : state) {
    for (size_t i = 0; i < ring.ids.size(); ++i) {
      ring.nav.syncPosition(ring.ids[i], ring.pos[i]);
    }
    for (size_t i = 0; i < ring.ids.size(); ++i) {
      ring.nav.setDestination(ring.ids[i], ring.pos[ring.opponent[i]]);
    }
    ring.nav.update(kDt);
    ring.moveBodies();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FighterFrame)->Apply(setArgs);

void BM_BuildRing(benchmark::State& state) {
  const WalkableBox floor = ringFloor();
  for (auto _ : state) {
    NavWorld nav;
    benchmark::DoNotOptimize(nav.build(std::span(&floor, 1)));
  }
}
BENCHMARK(BM_BuildRing)->Unit(benchmark::kMillisecond);

}  // namespace
