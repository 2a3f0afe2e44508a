#pragma once
// A bare scene for the launcher's behaviours: the game's character and trampoline templates, the
// indicator "CircularSimple" with its "Bar", and nothing else (no spawners, no physics), so tests
// clone what they need and call the hooks themselves.
#include <string>

#include "content/Layout.h"
#include "flow/SharedState.h"
#include "platform/Animator.h"
#include "platform/Engine.h"

namespace bb {
void registerCharacterTemplates(Engine& e);  // content/Characters.cpp
}

namespace bb::test {

inline constexpr const char* kLaunchScene = "Launch";

struct LaunchScene {
  Engine engine;

  LaunchScene() {
    registerCharacterTemplates(engine);
    engine.addScene(kLaunchScene, [](Engine& e) { e.create("CircularSimple").add<Animator>().addBool("Bar"); });
    engine.startScene(kLaunchScene);
  }

  SharedState& shared() { return engine.state<SharedState>(); }
  Scene& scene() { return engine.scene(); }
  Entity& clone(const std::string& templ, Vec3 at = layout::kPlayerLaunchSpot) {
    const Template* t = engine.findTemplate(templ);
    if (!t) {
      std::abort();
    }
    return engine.clone(*t, at, identityRotation());
  }
  void frame(double dt = 1.0 / 60.0) { engine.frame(dt); }
  bool bar() { return scene().findByName("CircularSimple")->get<Animator>()->getBool("Bar"); }
  bool allSpawnFlags(bool v) {
    auto& f = shared().CharacterSpawn;
    for (int k = 1; k <= 6; ++k) {
      if (f.step(k) != v) {
        return false;
      }
    }
    return true;
  }
};

}  // namespace bb::test
