#pragma once
// The board of the player's left slot; the board family's behaviour (course/Tahta.h) bound to that slot.
#include "course/Tahta.h"

namespace bb {

class LeftTahta final : public Tahta {
 public:
  LeftTahta() : Tahta(SlotId::PlayerLeft) {}
  std::string typeName() const override { return "LeftTahta"; }
};

}  // namespace bb
