#pragma once
// The board of the enemy's left slot; the board family's behaviour (course/Tahta.h) bound to that slot.
#include "course/Tahta.h"

namespace bb {

class EnemyLeftTahta final : public Tahta {
 public:
  EnemyLeftTahta() : Tahta(SlotId::EnemyLeft) {}
  std::string typeName() const override { return "EnemyLeftTahta"; }
};

}  // namespace bb
