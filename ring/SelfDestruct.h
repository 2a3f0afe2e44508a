#pragma once
// Removes its entity a fixed time after it starts (one-shot effects such as splashes).
#include "flow/GameBehaviour.h"

namespace bb {

class SelfDestruct : public GameBehaviour {
 public:
  explicit SelfDestruct(double seconds = 1.0) : seconds(seconds) {}
  std::string typeName() const override { return "SelfDestruct"; }
  double seconds;
  // Starts the countdown.
  void onStart() override { Countdown(); }
  Routine Countdown();
};

}  // namespace bb
