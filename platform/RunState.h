#pragma once
// The per-run state store (Engine::state) for code that does not include the engine's header: the
// engine keeps one object per type, made on first use, and these reach it through two calls.
#include <memory>
#include <type_traits>

#include "platform/Component.h"

namespace bb {

class Engine;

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

}  // namespace bb
