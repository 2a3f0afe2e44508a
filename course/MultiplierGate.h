#pragma once
// A multiplier gate rides on a board whose kind multiplies the flight (a "3x" board). When the
// flying character of its side begins a contact, it asks its side's crowd spawner to make the
// flight `factor` times itself; the spawner serves the request in its next frame, as it serves a 2x
// gate's doubling. Several contacts before then make one request. The push and the retirement are
// the board behaviour's, as on a 2x board.
#include "course/CourseSlots.h"
#include "flow/GameBehaviour.h"

namespace bb {

class MultiplierGate : public GameBehaviour {
 public:
  std::string typeName() const override { return "MultiplierGate"; }

  // Editor-set.
  Side side = Side::Player;
  int32_t factor = 3;

  void onCollisionEnter(const Collision& c) override;
};

}  // namespace bb
