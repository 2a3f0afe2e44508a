/*
 * Gives the shared fighter code the blue side's constants, which unlike Enemy's drive the
 * fireworks, and collects Enemy behaviours as opponents.
 */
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

void PLAYERAI::collectOpponents(std::vector<Fighter*>& out) const { scene().collect<Enemy>(out); }

}  // namespace bb
