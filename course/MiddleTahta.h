#pragma once
// The board of the player's middle slot; the board family's behaviour (course/Tahta.h) bound to that slot.
#include "course/Tahta.h"

namespace bb {

class MiddleTahta final : public Tahta {
 public:
  MiddleTahta() : Tahta(SlotId::PlayerMiddle) {}
  std::string typeName() const override { return "MiddleTahta"; }
};

}  // namespace bb
