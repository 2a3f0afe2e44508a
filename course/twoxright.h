#pragma once
// The 2x gate of the player's right slot; the gate family's behaviour (course/TwoXGate.h) bound to that slot.
#include "course/TwoXGate.h"

namespace bb {

class twoxright final : public TwoXGate {
 public:
  twoxright() : TwoXGate(SlotId::PlayerRight) {}
  std::string typeName() const override { return "twoxright"; }
};

}  // namespace bb
