#pragma once
// The enemy's fighter: the fighter family bound to the red side (ring/Fighter.h).
#include "ring/Fighter.h"

namespace bb {

class Enemy final : public Fighter {
 public:
  static const FighterProfile kProfile;
  Enemy() : Fighter(kProfile) {}
  std::string typeName() const override { return "Enemy"; }

  FighterHit phit;  // result of the latest forward ray cast

  // Animation events of the enemy's uppercut clip.
  void UpperCutEnemy() { resolveUpperCut(); }
  void AnimEndEnemy() { endUpperCut(); }

  const FighterHit& latestHit() const override { return phit; }

 protected:
  FighterShared& sideFlags() override { return shared().Enemy; }
  bool& barRequest() override { return shared().RingBar.Barboolenemy; }
  FighterHit& hitField() override { return phit; }
  void collectOpponents(std::vector<Fighter*>& out) const override;
  int opponentSlot() const override { return 0; }
};

}  // namespace bb
