#pragma once
// A shield board's own behaviour, beside the slot's board behaviour: when the flying character of
// its side begins a contact, it and every character riding on it get a shield (ring/Shield.h) that
// takes one landed uppercut for them in the ring. A character already shielded keeps its one shield.
#include "course/CourseSlots.h"
#include "flow/GameBehaviour.h"

namespace bb {

class ShieldBoard : public GameBehaviour {
 public:
  std::string typeName() const override { return "ShieldBoard"; }

  // Editor-set.
  Side side = Side::Player;
  int32_t hits = 1;  // uppercuts each shield takes

  void onCollisionEnter(const Collision& c) override;
};

}  // namespace bb
