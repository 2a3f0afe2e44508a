#pragma once
// The built-in player's skill levels (--autoplay lazy|casual|expert): how long it waits for its
// crowd, where it aims and how carefully. Times in seconds of game time, drags in screen pixels.
#include <cstdint>

namespace bb::tuning {

struct AutoPlaySkill {
  const char* name;
  int32_t crowdMin, crowdMax;  // crowd members to wait for, drawn per launch (inclusive)
  bool bestBoard;              // aims at the best board in view, else always the middle one
  bool watchesArc;             // steers the drag by the arc, else pulls a straight drag and lets go
  float aimNoise;              // world units: how far off the board's centre the aim point may lie
  float aimTolerance;          // world units: how close the arc must come before letting go
  float dragMin, dragMax;      // straight drags (without the arc): length drawn per launch
  float dragSideways;          // and its sideways wobble, either way
  double holdMin, holdMax;     // seconds the drag is held
  double pauseAfter;           // seconds after a release before it looks again
};

inline constexpr AutoPlaySkill kAutoPlaySkills[] = {
    // Launches the moment it can with a quick pull, never looking at the arc.
    {"lazy", 0, 0, false, false, 0.0f, 0.0f, 120.0f, 280.0f, 20.0f, 0.2, 0.35, 0.4},
    // Lets a few characters gather, then aims at the middle board by the arc, roughly.
    {"casual", 2, 4, false, true, 1.2f, 0.6f, 0.0f, 0.0f, 0.0f, 0.3, 0.7, 0.8},
    // Waits for the whole crowd, then aims at the best board in view until the arc is on it.
    {"expert", 5, 5, true, true, 0.0f, 0.25f, 0.0f, 0.0f, 0.0f, 0.2, 1.2, 0.3},
};
inline constexpr const char* kDefaultAutoPlaySkill = "casual";

// Steering the drag by the arc: pixels of pointer per world unit the arc comes down off its aim.
inline constexpr float kAimGainSideways = 18.0f;
inline constexpr float kAimGainForward = 9.0f;
inline constexpr float kAimFirstPull = 200.0f;  // straight down, before the arc shows anything
inline constexpr float kAimPullMin = 40.0f;     // the drag stays within these, downward
inline constexpr float kAimPullMax = 420.0f;
inline constexpr float kAimSidewaysMax = 300.0f;
inline constexpr float kAimSidewaysPerUnit = 30.0f;  // first guess: pixels sideways per unit of x

}  // namespace bb::tuning
