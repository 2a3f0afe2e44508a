#pragma once
// One real level of the ladder played from Play to its outcome by the built-in player, every frame's
// CPU time taken, and the libraries' part of it: what BM_LateLadderLevel reports on the desktop, and
// what the web build's node runner (web-bench) reports for the page's code.
#include <cstddef>
#include <cstdint>

namespace bb {

struct LevelRun {
  int level = 1;                 // the ladder's level (the menu's saved level)
  const char* skill = "expert";  // the built-in player's skill: lazy, casual, expert
  // Doubling requests each flight of either side raises, one every other frame, as a 2x gate does
  // for a crowd member through it: a crowd of this many more per launch, as the late ladder grows
  // them. 0 plays the ladder as it is.
  int grow = 0;
  uint64_t seed = 5;
  double capSeconds = 400.0;  // game seconds before the run gives up on an outcome
};

struct LevelCost {
  double busiestMs = 0.0;  // the busiest frame
  // The libraries' part of it: Bullet's step and ray walks, Detour's crowd update.
  double busiestLibraryMs = 0.0;
  double oursPct = 0.0;     // the share of every frame's time outside those libraries
  double p99Ms = 0.0;       // the 99th percentile of the frames
  double p50Ms = 0.0;       // the median
  size_t peakFighters = 0;  // the most characters with a fighter behaviour at once (sampled twice a second)
  size_t frames = 0;        // frames played
  bool decided = false;     // the level reached its outcome before the cap
};

LevelCost playLevel(const LevelRun& run);

}  // namespace bb
