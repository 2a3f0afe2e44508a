// One frame's opponent search for N fighters (half on each side, spread over the ring with a few
// exact ties): the grid (build both sides once, then one query per fighter) against the plain scan
// of every opponent per fighter. Then whole frames of N armed fighters through the engine (search,
// steering, bar flags, animators), without physics so that only the fighters' own work is measured.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "content/Animation.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/NavAgent.h"
#include "platform/RigidBody.h"
#include "ring/ClosestGrid.h"
#include "ring/Enemy.h"
#include "ring/PLAYERAI.h"

using namespace bb;

namespace bb {
void registerRingTemplates(Engine& e);  // content/Ring.cpp
}

namespace {

constexpr float kHalf = 8.0f;  // the ring's half size

std::vector<Vec3> spread(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-kHalf, kHalf);
  std::vector<Vec3> v;
  for (int k = 0; k < n; ++k) {
    // Every tenth fighter on a coarse lattice, for exact ties.
    if (k % 10 == 0) {
      v.push_back({std::round(u(rng)), 1.9f, std::round(u(rng))});
    } else {
      v.push_back({u(rng), 1.9f, u(rng)});
    }
  }
  return v;
}

void BM_SearchGrid(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::vector<Vec3> blue = spread(n / 2, 1), red = spread(n - n / 2, 2);
  ClosestGrid blueGrid, redGrid;
  for (auto _ : state) {
    blueGrid.build(blue);
    redGrid.build(red);
    int sum = 0;
    for (const Vec3& p : blue) {
      sum += redGrid.closest(p);
    }
    for (const Vec3& p : red) {
      sum += blueGrid.closest(p);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetLabel("fighters per frame");
}

void BM_SearchScan(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::vector<Vec3> blue = spread(n / 2, 1), red = spread(n - n / 2, 2);
  for (auto _ : state) {
    int sum = 0;
    for (const Vec3& p : blue) {
      sum += ClosestGrid::scan(red, p);
    }
    for (const Vec3& p : red) {
      sum += ClosestGrid::scan(blue, p);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetLabel("fighters per frame");
}

void BM_FighterFrames(benchmark::State& state) {
  const int n = int(state.range(0));
  Engine engine(1);
  registerRingTemplates(engine);
  engine.addScene("Bench", [n](Engine& e) {
    const std::vector<Vec3> at = spread(n, 3);
    for (int k = 0; k < n; ++k) {
      const bool enemy = k % 2 == 1;
      Entity& f = e.create("Fighter");
      f.setTag(enemy ? "EnemyFighter" : "PlayerFighter");
      f.setPosition(at[size_t(k)]);
      f.add<RigidBody>(8.0f);
      auto& a = f.add<Animator>(characterController(enemy));
      for (const char* p : {"Jump", "JumpEnd", "Walk", "Dance", "UpperCut"}) {
        a.addBool(p);
      }
      a.addFloat("Speed", 1.0f);
      if (enemy) {
        f.add<Enemy>();
      } else {
        f.add<PLAYERAI>();
      }
      f.add<NavAgent>();
    }
  });
  engine.startScene("Bench");
  engine.frame(1.0 / 60.0);
  for (auto _ : state) {
    engine.frame(1.0 / 60.0);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetLabel("fighters per frame");
}

}  // namespace

BENCHMARK(BM_SearchGrid)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchScan)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FighterFrames)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);
