#pragma once
// Generational ids, one template for every kind of object (entities, physics objects and
// colliders, navigation agents): a slot index plus the slot's generation when the id was made.
// Generation zero means none, so a default id is empty; a freed slot's generation rises, so an old
// id reads as stale even after its slot is reused. The tag only keeps the kinds apart.
#include <compare>
#include <cstdint>

namespace bb {

template <class Tag>
struct Id {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(Id, Id) = default;
  // NOLINTNEXTLINE(modernize-use-nullptr): the literal 0 is the defaulted comparison's own
  friend auto operator<=>(Id, Id) = default;
};

}  // namespace bb
