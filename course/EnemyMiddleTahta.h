#pragma once
// The board of the enemy's middle slot; the board family's behaviour (course/Tahta.h) bound to that slot.
#include "course/Tahta.h"

namespace bb {

class EnemyMiddleTahta final : public Tahta {
 public:
  EnemyMiddleTahta() : Tahta(SlotId::EnemyMiddle) {}
  std::string typeName() const override { return "EnemyMiddleTahta"; }
};

}  // namespace bb
