#pragma once
// A bumper board's own behaviour, beside the slot's board behaviour: the flying character of its
// side that lands on it is thrown aside, off the course, instead of on towards the ring: its push
// cancels the board's and its speed becomes a knock out over the nearer edge of the course (a board
// in the middle throws towards the side the flight came down on). It falls into the fall-out zone
// below, which for the player's side starts the next launch, as any fall does.
#include "course/CourseSlots.h"
#include "flow/GameBehaviour.h"

namespace bb {

class Bumper : public GameBehaviour {
 public:
  std::string typeName() const override { return "Bumper"; }

  // Editor-set.
  Side side = Side::Player;
  float knockSide = 12.0f;  // world units per second out over the course's edge
  float knockUp = 6.0f;     // and up, to clear the slot beside it

  void onCollisionEnter(const Collision& c) override;
};

}  // namespace bb
