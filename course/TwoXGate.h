#pragma once
// The 2x gate family: one implementation for the six gate classes (twoxleft .. EnemyTwoXRight). A
// gate rides on a board tagged "2x" beside the board's own behaviour; when the flying character of
// its side ("Player2" / "Enemy2") begins a contact, it raises its slot's doubling request, which the
// side's crowd spawner serves and clears. Nothing else: the push and the retirement are the board's.
#include "course/CourseSlots.h"
#include "flow/GameBehaviour.h"

namespace bb {

class TwoXGate : public GameBehaviour {
 public:
  // Contact begins: the flying tag of the gate's side raises the request; anything else does nothing.
  void onCollisionEnter(const Collision& c) override;
  const CourseSlot& slot() const { return slot_; }

 protected:
  explicit TwoXGate(SlotId id) : slot_(courseSlot(id)) {}

 private:
  const CourseSlot& slot_;
};

}  // namespace bb
