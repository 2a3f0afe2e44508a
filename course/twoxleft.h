#pragma once
// The 2x gate of the player's left slot; the gate family's behaviour (course/TwoXGate.h) bound to that slot.
#include "course/TwoXGate.h"

namespace bb {

class twoxleft final : public TwoXGate {
 public:
  twoxleft() : TwoXGate(SlotId::PlayerLeft) {}
  std::string typeName() const override { return "twoxleft"; }
};

}  // namespace bb
