// Windowed start: the game binary run to its first frame and out again (--until 0.001), so the time
// is an upper bound on start-to-first-frame. "Warm" keeps the baked font atlas in the run's cache
// folder ($XDG_CACHE_HOME) between runs, as a player's second start does; "Cold" removes it before
// each run.
// Needs a display: xvfb-run -a build/bench/render/bench_start
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

void start(benchmark::State& state, bool cold) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    state.SkipWithError("needs a display (run under xvfb-run -a)");
    return;
  }
  const fs::path dir = fs::temp_directory_path() / ("bb-bench-start-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string cmd = "SDL_AUDIODRIVER=dummy XDG_CACHE_HOME='" + (dir / "cache").string() +
                          "' '" BB_GAME_BINARY "' --size 540x960 --until 0.001 --seed 1 --prefs '" +
                          (dir / "prefs.json").string() + "' > /dev/null 2>&1";
  if (!cold && std::system(cmd.c_str()) != 0) {  // bakes the atlas once
    state.SkipWithError("the game did not start");
    return;
  }
  for (auto _ : state) {
    if (cold) {
      fs::remove_all(dir / "cache");
    }
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = std::system(cmd.c_str());
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (rc != 0) {
      state.SkipWithError("the game did not start");
      break;
    }
    state.SetIterationTime(s);
  }
  fs::remove_all(dir);
}

void BM_WindowedStartWarm(benchmark::State& state) { start(state, false); }
void BM_WindowedStartCold(benchmark::State& state) { start(state, true); }
BENCHMARK(BM_WindowedStartWarm)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowedStartCold)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
