#pragma once
// The game's content: scenes, templates, UI layout and tuning. registerContent gives an engine
// everything it needs to play; the app then starts the splash scene.
namespace bb {
class Engine;
}

namespace bb {

constexpr const char* kSplashScene = "Splash";
constexpr const char* kLevelScene = "Game";

void registerContent(Engine& engine);

}  // namespace bb
