#pragma once
// The board of the player's right slot; the board family's behaviour (course/Tahta.h) bound to that slot.
#include "course/Tahta.h"

namespace bb {

class RightTahta final : public Tahta {
 public:
  RightTahta() : Tahta(SlotId::PlayerRight) {}
  std::string typeName() const override { return "RightTahta"; }
};

}  // namespace bb
