#pragma once
// The safety net for a fighter left where nobody can reach it. A fighter knocked off the ring onto a
// board, a pad or a ledge still counts as an opponent of the other side, which then can never hold
// the ring alone: the bars freeze and the level never ends. Once a character that carries a fighter
// behaviour has been off the ring's floor for `strandedSeconds`, it counts as fallen out, with the
// fall-out zone's own handling (Destroyer::fallOut: it goes, and a player's one restarts the launch
// cycle as any player fighter falling out does).
//
// It rides on every character template and watches only once the ring has armed the character.
// Off the floor means outside the floor's square or below its top; a fighter knocked over the edge
// falls out of the level well within `strandedSeconds`, so only a stranded one is caught.
#include "flow/GameBehaviour.h"

namespace bb {

class StrandedFighter : public GameBehaviour {
 public:
  std::string typeName() const override { return "StrandedFighter"; }

  // Editor-set (content): the ring's floor, centred at the origin, and the grace time.
  float ringHalf = 8.0f;
  float ringTop = 1.0f;
  float strandedSeconds = 3.0f;  // of scaled game time

  void onUpdate() override;
  float offFor() const { return off_; }

 private:
  float off_ = 0.0f;
};

}  // namespace bb
