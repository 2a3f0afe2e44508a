#pragma once
#include "flow/GameBehaviour.h"

namespace bb {

// Stands in the splash scene: waits `seconds` from its first frame, then loads the level scene "Game".
class SplashScreen : public GameBehaviour {
 public:
  std::string typeName() const override { return "SplashScreen"; }
  double seconds = 0.0;  // set by the content
  void onUpdate() override {
    if (delays_) {
      delay();
      delays_ = false;
    }
  }
  Routine delay() {
    co_await wait(seconds);
    loadScene("Game");
  }

 private:
  bool delays_ = true;
};

}  // namespace bb
