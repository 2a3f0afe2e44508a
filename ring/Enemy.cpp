/*
 * Binds the shared fighter code to the red side with its profile constants and gathers the scene's
 * PLAYERAI behaviours as its opponents.
 */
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

void Enemy::collectOpponents(std::vector<Fighter*>& out) const { scene().collect<PLAYERAI>(out); }

}  // namespace bb
