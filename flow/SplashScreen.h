#pragma once
#include "flow/GameBehaviour.h"

namespace bb {

// Stands in the splash scene: waits 3.2 s from its first frame, then loads the level scene "Game".
class SplashScreen : public GameBehaviour {
 public:
  std::string typeName() const override { return "SplashScreen"; }
  void onUpdate() override {
    if (delays_) {
      delay();
      delays_ = false;
    }
  }
  Routine delay() {
    co_await wait(3.2);
    engine().loadScene("Game");
  }

 private:
  bool delays_ = true;
};

}  // namespace bb
