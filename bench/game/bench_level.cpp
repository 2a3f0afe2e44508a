// Real levels played one after another in one process, as a player goes up the ladder: the frames a
// player feels as a hitch.
//
// - BM_LevelLoad: the built-in player (expert) plays several levels; each time the level scene is
//   built again (next level or retry) that frame's thread CPU time is taken. "load_ms" is the worst
//   load frame after the first level, "next_ms" the worst frame right after one (the new scene's
//   bodies reach physics and its behaviours start there), "first_load_ms" the process's first load
//   (which builds what later loads reuse), "mesh_ms" the worst navigation mesh build within a load
//   after the first, "levels" the loads timed.
// - BM_LateLadderLevel: one real level of the ladder (the first argument), played by the built-in
//   player at each skill (the second: lazy, casual, expert; a weaker player's level lasts longer and
//   lets the enemy's crowds pile up) from Play to its outcome: the busiest frame ("busiest_ms") and
//   the 99th percentile ("p99_ms") of every frame's thread CPU time, the most characters with a
//   fighter behaviour at once ("peak_fighters"), and the frames played.
// Run pinned to one core (taskset -c N) for numbers that compare.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "app/AutoPlayer.h"
#include "content/Content.h"
#include "flow/MenuManager.h"
#include "flow/Outcome.h"
#include "platform/Engine.h"
#include "platform/ThreadClock.h"
#include "platform/nav/NavSystem.h"
#include "ring/Enemy.h"
#include "ring/PLAYERAI.h"

using namespace bb;

namespace {

constexpr double kFrame = 1.0 / 60;

// Sees every scene build: the engine tells its systems.
class LoadWatch final : public WorldSystem {
 public:
  void sceneLoaded() override { ++loads; }
  int loads = 0;
};

void BM_LevelLoad(benchmark::State& state) {
  const int levels = int(state.range(0));
  constexpr double kLevelCap = 400.0;  // game seconds a level may take before the bench gives up
  for (auto _ : state) {
    Engine engine(5);
    registerContent(engine);
    auto watch = std::make_unique<LoadWatch>();
    LoadWatch& seen = *watch;
    engine.addSystem(std::move(watch));
    AutoPlayer player(engine, 5, *AutoPlayer::skillNamed("expert"));
    engine.pointerStageHook = [&] { player.pointerStage(); };
    double t0 = threadSeconds();
    engine.startScene(kLevelScene);
    const double first = threadSeconds() - t0;
    double worstLoad = 0.0, worstNext = 0.0, worstMesh = 0.0;
    int timed = 0;
    bool afterLoad = false;
    const double cap = kLevelCap * levels;
    while (timed < levels && engine.time().time < cap) {
      const int before = seen.loads;
      t0 = threadSeconds();
      engine.frame(kFrame);
      const double t = threadSeconds() - t0;
      if (afterLoad) {
        worstNext = std::max(worstNext, t);
      }
      afterLoad = seen.loads != before;
      if (afterLoad) {
        worstLoad = std::max(worstLoad, t);
        worstMesh = std::max(worstMesh, engine.system<NavSystem>()->lastBuild().milliseconds);
        ++timed;
      }
    }
    state.counters["first_load_ms"] = 1e3 * first;
    state.counters["load_ms"] = 1e3 * worstLoad;
    state.counters["next_ms"] = 1e3 * worstNext;
    state.counters["mesh_ms"] = worstMesh;
    state.counters["levels"] = timed;
  }
}
BENCHMARK(BM_LevelLoad)->Arg(6)->Iterations(1)->Unit(benchmark::kMillisecond);

size_t fighterCount(const Scene& scene) {
  std::set<const Entity*> seen;
  for (const auto* f : scene.componentsOf<PLAYERAI>()) {
    seen.insert(&f->entity());
  }
  for (const auto* f : scene.componentsOf<Enemy>()) {
    seen.insert(&f->entity());
  }
  return seen.size();
}

void BM_LateLadderLevel(benchmark::State& state) {
  constexpr double kLevelCap = 400.0;  // game seconds
  for (auto _ : state) {
    Engine engine(5);
    Prefs prefs;  // in memory
    prefs.setInt(MenuManager::kLevelKey, int32_t(state.range(0)));
    engine.setPrefs(std::move(prefs));
    registerContent(engine);
    static const char* const kSkills[] = {"lazy", "casual", "expert"};
    AutoPlayer player(engine, 5, *AutoPlayer::skillNamed(kSkills[state.range(1)]));
    engine.pointerStageHook = [&] { player.pointerStage(); };
    engine.startScene(kLevelScene);
    const auto& outcome = engine.state<LevelOutcome>();
    std::vector<double> frames;
    size_t peak = 0;
    while (!outcome.decided && engine.time().time < kLevelCap) {
      const double t0 = threadSeconds();
      engine.frame(kFrame);
      frames.push_back(threadSeconds() - t0);
      if (engine.time().frame % 30 == 0) {
        peak = std::max(peak, fighterCount(engine.scene()));
      }
    }
    std::sort(frames.begin(), frames.end());
    state.counters["busiest_ms"] = frames.empty() ? 0.0 : 1e3 * frames.back();
    state.counters["p99_ms"] = frames.empty() ? 0.0 : 1e3 * frames[frames.size() * 99 / 100];
    state.counters["peak_fighters"] = double(peak);
    state.counters["frames"] = double(frames.size());
    state.counters["decided"] = outcome.decided ? 1.0 : 0.0;
  }
}
BENCHMARK(BM_LateLadderLevel)->ArgsProduct({{30, 50, 80}, {0, 1, 2}})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
