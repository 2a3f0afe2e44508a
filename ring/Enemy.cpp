#include "ring/Enemy.h"

#include "ring/PLAYERAI.h"

namespace bb {

const FighterProfile Enemy::kProfile{
    .owner = "Enemy",
    .deathResource = "BlueSphere",
    .opponentTag = "PlayerFighter",
    .upperCutEvent = "UpperCutEnemy",
    .animEndEvent = "AnimEndEnemy",
    .drivesFireworks = false,
    .contactEndStopsPunch = false,
};

std::vector<Fighter*> Enemy::collectOpponents() const {
  const std::vector<PLAYERAI*> found = engine().scene().componentsOf<PLAYERAI>();
  return std::vector<Fighter*>(found.begin(), found.end());
}

}  // namespace bb
