#pragma once
// The 2x gate of the enemy's left slot; the gate family's behaviour (course/TwoXGate.h) bound to that slot.
#include "course/TwoXGate.h"

namespace bb {

class EnemyTwoXLeft final : public TwoXGate {
 public:
  EnemyTwoXLeft() : TwoXGate(SlotId::EnemyLeft) {}
  std::string typeName() const override { return "EnemyTwoXLeft"; }
};

}  // namespace bb
