// The late-ladder level bench without the benchmark library, for the web build run in node (make
// web-bench): the same levels as BM_LateLadderLevel's grown cases, one line each. Node has no thread
// CPU clock, so the frames are timed by the monotonic clock: run it on an idle, pinned core. Node
// first runs new WebAssembly through its quick compiler and swaps in optimised code later, so one
// untimed play of the level with the first skill comes first (--cold leaves it out: the figures of a
// page's first level).
//
// usage: level_cost [--level N] [--grow N] [--seed N] [--cold] [SKILL...]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/game/LevelCost.h"

int main(int argc, char** argv) {
  bb::LevelRun run;
  run.level = 50;
  run.grow = 50;
  std::vector<std::string> skills;
  bool warmUp = true;
  for (int k = 1; k < argc; ++k) {
    const bool valued = k + 1 < argc;
    if (valued && std::strcmp(argv[k], "--level") == 0) {
      run.level = std::atoi(argv[++k]);
    } else if (valued && std::strcmp(argv[k], "--grow") == 0) {
      run.grow = std::atoi(argv[++k]);
    } else if (valued && std::strcmp(argv[k], "--seed") == 0) {
      run.seed = std::strtoull(argv[++k], nullptr, 10);
    } else if (std::strcmp(argv[k], "--cold") == 0) {
      warmUp = false;
    } else if (argv[k][0] == '-') {
      std::fprintf(
          stderr,
          "level_cost: unknown option %s\nusage: level_cost [--level N] [--grow N] [--seed N] [--cold] [SKILL...]\n",
          argv[k]);
      return 2;
    } else {
      skills.emplace_back(argv[k]);
    }
  }
  if (skills.empty()) {
    skills = {"lazy", "casual", "expert"};
  }
  if (warmUp) {
    run.skill = skills.front().c_str();
    bb::playLevel(run);
  }
  std::printf("level  skill   grow  frames  peak_fighters  p50_ms  p99_ms  busiest_ms  busiest_lib_ms  ours_pct\n");
  for (const std::string& s : skills) {
    run.skill = s.c_str();
    const bb::LevelCost c = bb::playLevel(run);
    std::printf("%5d  %-6s  %4d  %6zu  %13zu  %6.2f  %6.2f  %10.2f  %14.2f  %8.1f%s\n", run.level, run.skill, run.grow,
                c.frames, c.peakFighters, c.p50Ms, c.p99Ms, c.busiestMs, c.busiestLibraryMs, c.oursPct,
                c.decided ? "" : "  (no outcome)");
    std::fflush(stdout);
  }
  return 0;
}
