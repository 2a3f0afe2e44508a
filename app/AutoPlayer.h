#pragma once
// A built-in player for --autoplay: presses Play, then keeps launching the launch character with
// varied, seeded drags, and goes on to the next level (or retries) when a level ends.
#include "platform/Engine.h"

namespace bb {

// The launch character when the launcher is open and it shows on screen, with its screen position;
// null otherwise. The built-in player and the keyboard both aim from there.
Entity* readyLauncher(Engine& engine, Vec2& screenPx);

class AutoPlayer {
 public:
  AutoPlayer(Engine& engine, uint64_t seed);
  // Called at the pointer stage of every frame.
  void pointerStage();

 private:
  Engine& engine_;
  Random random_;
  enum class Phase { Idle, Dragging } phase_ = Phase::Idle;
  double nextActionAt_ = 0.0;
  double releaseAt_ = 0.0;
  Vec2 dragTarget_{0.0f};
};

}  // namespace bb
