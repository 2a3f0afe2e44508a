// Whole frames of the real level (hooks, physics, navigation, animation) with N characters fighting
// in the ring, half on each side: the frame budget the game keeps at 60 Hz. Characters are dropped
// onto the ring as crowd members and become fighters through the ring's own arrival rules; the
// timing starts once they are all armed. Also: a whole level played by the built-in player, wall
// time per level.
#include <benchmark/benchmark.h>

#include "app/AutoPlayer.h"
#include "content/Content.h"
#include "content/Layout.h"
#include "flow/Outcome.h"
#include "flow/SharedState.h"
#include "platform/Engine.h"
#include "platform/RigidBody.h"
#include "ring/Enemy.h"
#include "ring/PLAYERAI.h"

using namespace bb;

namespace {

void BM_LevelFrame(benchmark::State& state) {
  const int n = int(state.range(0));
  Engine engine(1);
  registerContent(engine);
  engine.startScene(kLevelScene);
  engine.frame(1.0 / 60);
  const Template* blue = engine.findTemplate("PlayerChar1");
  const Template* red = engine.findTemplate("EnemyChar1");
  if (!blue || !red) {
    state.SkipWithError("character templates missing");
    return;
  }
  Random rng(7);
  const float half = layout::kRingHalf - 1.0f;
  for (int k = 0; k < n; ++k) {
    const Vec3 at(rng.range(-half, half), layout::kRingTop + 0.5f + float(k % 4) * 0.6f, rng.range(-half, half));
    Entity& c = engine.clone(k % 2 ? *red : *blue, at, identityRotation());
    for (RigidBody* rb : c.getInChildren<RigidBody>()) rb->setKinematic(false);
  }
  for (int k = 0; k < 240; ++k) engine.frame(1.0 / 60);  // drop, arm
  state.counters["fighters"] = double(engine.scene().componentsOf<PLAYERAI>().size() +
                                      engine.scene().componentsOf<Enemy>().size());
  for (auto _ : state) engine.frame(1.0 / 60);
}
BENCHMARK(BM_LevelFrame)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
    while (!o.decided && engine.time().time < 900) engine.frame(1.0 / 60);
    gameSeconds += engine.time().time;
    ++seed;
  }
  state.counters["game_s_per_level"] = gameSeconds / double(state.iterations());
}
BENCHMARK(BM_WholeLevelAutoplay)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
