#pragma once
// The 2x gate of the player's middle slot; the gate family's behaviour (course/TwoXGate.h) bound to that slot.
#include "course/TwoXGate.h"

namespace bb {

class twoxmiddle final : public TwoXGate {
 public:
  twoxmiddle() : TwoXGate(SlotId::PlayerMiddle) {}
  std::string typeName() const override { return "twoxmiddle"; }
};

}  // namespace bb
