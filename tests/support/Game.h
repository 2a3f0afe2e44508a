#pragma once
// Test harness: a whole game in-process (content registered, level scene started), stepped at a
// fixed frame rate, with helpers to read shared flags and find entities.
#include <string>

#include "content/Content.h"
#include "flow/MenuManager.h"
#include "flow/SharedState.h"
#include "platform/Engine.h"

namespace bb::test {

struct Game {
  Engine engine;
  double dt;
  explicit Game(uint64_t seed = 1, int fps = 60, const char* scene = kLevelScene) : engine(seed), dt(1.0 / fps) {
    registerContent(engine);
    engine.startScene(scene);
  }
  SharedState& shared() { return engine.state<SharedState>(); }
  Scene& scene() { return engine.scene(); }
  void frame() { engine.frame(dt); }
  void frames(int n) {
    for (int k = 0; k < n; ++k) {
      frame();
    }
  }
  // Runs frames until `seconds` more of game time have passed.
  void run(double seconds) {
    const double end = engine.time().time + seconds - 1e-9;
    while (engine.time().time < end) {
      frame();
    }
  }
  // Runs frames until pred() holds or the time runs out; true when it held.
  template <class P>
  bool runUntil(P pred, double maxSeconds) {
    const double end = engine.time().time + maxSeconds;
    while (engine.time().time < end) {
      if (pred()) {
        return true;
      }
      frame();
    }
    return pred();
  }
  MenuManager& menu() { return *scene().first<MenuManager>(); }
  void play() { menu().Play(); }
  Entity* find(std::string_view name) { return scene().findByName(name); }
};

}  // namespace bb::test
