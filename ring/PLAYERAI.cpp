#include "ring/PLAYERAI.h"

#include "ring/Enemy.h"

namespace bb {

const FighterProfile PLAYERAI::kProfile{
    .owner = "PLAYERAI",
    .deathResource = "RedSphere",
    .opponentTag = "EnemyFighter",
    .upperCutEvent = "UpperCut",
    .animEndEvent = "AnimEnd",
    .drivesFireworks = true,
    .contactEndStopsPunch = true,
};

std::vector<Fighter*> PLAYERAI::collectOpponents() const {
  const std::vector<Enemy*> found = engine().scene().componentsOf<Enemy>();
  return std::vector<Fighter*>(found.begin(), found.end());
}

}  // namespace bb
