#pragma once
// The 2x gate of the enemy's middle slot; the gate family's behaviour (course/TwoXGate.h) bound to that slot.
#include "course/TwoXGate.h"

namespace bb {

class EnemyTwoXMiddle final : public TwoXGate {
 public:
  EnemyTwoXMiddle() : TwoXGate(SlotId::EnemyMiddle) {}
  std::string typeName() const override { return "EnemyTwoXMiddle"; }
};

}  // namespace bb
