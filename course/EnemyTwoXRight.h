#pragma once
// The 2x gate of the enemy's right slot; the gate family's behaviour (course/TwoXGate.h) bound to that slot.
#include "course/TwoXGate.h"

namespace bb {

class EnemyTwoXRight final : public TwoXGate {
 public:
  EnemyTwoXRight() : TwoXGate(SlotId::EnemyRight) {}
  std::string typeName() const override { return "EnemyTwoXRight"; }
};

}  // namespace bb
