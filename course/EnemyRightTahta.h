#pragma once
// The board of the enemy's right slot; the board family's behaviour (course/Tahta.h) bound to that slot.
#include "course/Tahta.h"

namespace bb {

class EnemyRightTahta final : public Tahta {
 public:
  EnemyRightTahta() : Tahta(SlotId::EnemyRight) {}
  std::string typeName() const override { return "EnemyRightTahta"; }
};

}  // namespace bb
