#pragma once
#include <cstdint>
#include <functional>

namespace bb {

// A value handle to an entity slot: index plus generation. Zero generation means none. A slot's
// generation rises when its entity is freed, so an old handle reads empty even after reuse.
struct EntityId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(EntityId, EntityId) = default;
  friend auto operator<=>(EntityId, EntityId) = default;
};

}  // namespace bb
