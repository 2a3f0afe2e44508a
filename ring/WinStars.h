#pragma once
// Stars for a win: one for winning, one for holding the ring (the blue bar never fell far below
// where it started) and one for a quick win (from Play to the win). The level's (or the day's) best
// is kept in the preferences the moment the level is won, and the win panel's three stars are lit
// one by one as it pops in.
#include <array>

#include "flow/GameBehaviour.h"
#include "flow/MenuManager.h"
#include "platform/UI.h"
#include "ring/RingBar.h"

namespace bb {

struct StarRule {
  int32_t holdBlue = 40;      // the lowest the blue health may fall for the holding star
  double fastSeconds = 45.0;  // game seconds from Play to the win for the quick star
};

// 1 to 3; lowestBlue is the lowest blue health of the level, seconds the time from Play to the win.
int starsFor(const StarRule& rule, int32_t lowestBlue, double seconds);

// This level's score, for the dump and the drawing.
struct LevelScore {
  bool won = false;
  int stars = 0;
  int32_t lowestBlue = 50;
  double seconds = 0.0;
  int best = 0;          // the best kept, after this win
  bool newBest = false;  // this win raised it
};

class WinStars : public GameBehaviour {
 public:
  std::string typeName() const override { return "WinStars"; }

  // Set by the content.
  Ref<RingBar> Bar;
  Ref<MenuManager> Menu;
  std::array<Ref<Panel>, 3> Stars;  // the win panel's stars, lit in order
  EntityRef NewBest;                // shown when the win beat the best kept
  StarRule rule;
  Vec4 litColour{1, 1, 1, 1};
  Vec4 unlitColour{0, 0, 0, 0.4f};

  void onStart() override;
  // Watches the play from Play on; at the win, scores it once and keeps the best.
  void onUpdate() override;

 private:
  void score();
  double playStarted_ = -1.0;
};

}  // namespace bb
