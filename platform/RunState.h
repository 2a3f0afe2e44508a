#pragma once
// What code outside the engine asks of the running game, for files that do not include the engine's
// header (and so are not rebuilt with its every change): the per-run state store (Engine::state), the
// scene, prefs, the screen, the pointer and interned names. Each call is the engine's own, as
// Engine documents it; the engine keeps one state object per type, made on first use.
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/Component.h"
#include "platform/Math.h"

namespace bb {

class Engine;
class Entity;
class Prefs;
class Scene;
struct Template;

// A state that needs the engine to set itself up (ids interned there) is built with it.
template <class T>
std::shared_ptr<void> makeState(Engine& e) {
  if constexpr (std::is_constructible_v<T, Engine&>) {
    return std::make_shared<T>(e);
  } else {
    return std::make_shared<T>();
  }
}

// Engine::findState and Engine::keepState.
void* findState(Engine& e, TypeKey key);
void* keepState(Engine& e, TypeKey key, std::shared_ptr<void> object);

// Engine::state<T>(), as the engine answers it.
template <class T>
T& stateOf(Engine& e) {
  if (void* p = findState(e, typeKey<T>())) {
    return *static_cast<T*>(p);
  }
  return *static_cast<T*>(keepState(e, typeKey<T>(), makeState<T>(e)));
}

// Engine::scene, prefs, screenSize, findTemplate, addTemplate, destroy (at the end of the frame) and
// paramId (the name's small number).
Scene& sceneOf(Engine& e);
const Scene& sceneOf(const Engine& e);
Prefs& prefsOf(Engine& e);
Vec2 screenSizeOf(const Engine& e);
const Template* templateOf(const Engine& e, std::string_view name);
void addTemplate(Engine& e, Template t);
void destroyIn(Engine& e, Entity* entity);
uint32_t paramIdOf(Engine& e, std::string_view name);

// The pointer as the engine last handled it (Engine::pointerHeld, pointerPosition, pointerTarget).
struct PointerState {
  bool held = false;
  Vec2 position{0.0f};
  Entity* target = nullptr;  // the world entity a held press went down on
};
PointerState pointerOf(const Engine& e);
// Engine::buttonsClicked: buttons pressed other than by the pointer (keys, scenarios, the built-in
// player) so far.
uint64_t buttonsClickedOf(const Engine& e);

}  // namespace bb
