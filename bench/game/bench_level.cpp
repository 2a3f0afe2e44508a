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
//   lets the enemy's crowds pile up) from Play to its outcome, each flight of either side grown by
//   the third argument's characters as 2x gates grow it (0: the ladder's own crowds; kLateCrowd: the
//   crowds of 50 and more per launch of the late ladder, about 300 in the ring): the busiest frame
//   ("busiest_ms", and Bullet's step and ray walks and Detour's crowd update within it,
//   "busiest_lib_ms"), the 99th percentile ("p99_ms") and the median ("p50_ms") of every frame's
//   thread CPU time, the share of it outside those libraries over the level ("ours_pct"), the most
//   characters with a fighter behaviour at once ("peak_fighters"), and the frames played
//   (bench/game/LevelCost.h; the web build plays the same, make web-bench).
// Run pinned to one core (taskset -c N) for numbers that compare.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "app/AutoPlayer.h"
#include "bench/game/LevelCost.h"
#include "content/Content.h"
#include "platform/Engine.h"
#include "platform/ThreadClock.h"
#include "platform/nav/NavSystem.h"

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

// Crowds of 50 more per launch on both sides, as the late ladder grows them: a ring of 300-450.
constexpr int kLateCrowd = 50;

void BM_LateLadderLevel(benchmark::State& state) {
  static const char* const kSkills[] = {"lazy", "casual", "expert"};
  LevelRun run;
  run.level = int(state.range(0));
  run.skill = kSkills[state.range(1)];
  run.grow = int(state.range(2));
  for (auto _ : state) {
    const LevelCost cost = playLevel(run);
    state.counters["busiest_ms"] = cost.busiestMs;
    state.counters["busiest_lib_ms"] = cost.busiestLibraryMs;
    state.counters["ours_pct"] = cost.oursPct;
    state.counters["p99_ms"] = cost.p99Ms;
    state.counters["p50_ms"] = cost.p50Ms;
    state.counters["peak_fighters"] = double(cost.peakFighters);
    state.counters["frames"] = double(cost.frames);
    state.counters["decided"] = cost.decided ? 1.0 : 0.0;
  }
}
BENCHMARK(BM_LateLadderLevel)
    ->ArgsProduct({{30, 50, 80}, {0, 1, 2}, {0}})
    ->ArgsProduct({{50}, {0, 1, 2}, {kLateCrowd}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
