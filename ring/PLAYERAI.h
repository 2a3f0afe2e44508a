#pragma once
// The player's fighter: the fighter family bound to the blue side (ring/Fighter.h).
#include "ring/Fighter.h"

namespace bb {

class PLAYERAI final : public Fighter {
 public:
  static const FighterProfile kProfile;
  PLAYERAI() : Fighter(kProfile) {}
  std::string typeName() const override { return "PLAYERAI"; }

  FighterHit hit;  // result of the latest forward ray cast

  // Animation events of the player's uppercut clip.
  void UpperCut() { resolveUpperCut(); }
  void AnimEnd() { endUpperCut(); }

  const FighterHit& latestHit() const override { return hit; }

 protected:
  FighterShared& sideFlags() override { return shared().PLAYERAI; }
  bool& barRequest() override { return shared().RingBar.Barboolchar; }
  FighterHit& hitField() override { return hit; }
  void collectOpponents(std::vector<Fighter*>& out) const override;
  int opponentSlot() const override { return 1; }
};

}  // namespace bb
