// Both crowd spawners with their spawn points and 2x positions, the indicator rings, the
// `ackapadestroyer` zone and the enemy launch AI. The spawners come first, player before enemy, so
// in the Play frame the player's "Char0" is the first entity of that name.
#include <cmath>
#include <string>

#include "content/CrowdTuning.h"
#include "content/Ladder.h"
#include "content/Layout.h"
#include "content/Level.h"
#include "course/Destroyer.h"
#include "crowds/CharacterSpawn.h"
#include "crowds/EnemyAI.h"
#include "crowds/EnemySpawn.h"
#include "platform/Animator.h"
#include "platform/Effects.h"
#include "platform/RigidBody.h"
#include "platform/RunState.h"
#include "platform/Scene.h"

namespace bb {

namespace {
using namespace tuning;

std::vector<const Template*> templates(Engine& e, const std::string& prefix) {
  std::vector<const Template*> v;
  for (int n = 0; n < 6; ++n) {
    // NOLINTNEXTLINE(performance-inefficient-vector-operation): a handful of items
    v.push_back(templateOf(e, prefix + std::to_string(n)));
  }
  return v;
}

EntityRef point(Engine& e, Entity& group, const std::string& name, Vec3 at) {
  Entity& p = sceneOf(e).create(name, &group);
  p.setPosition(at);
  return &p;
}

// The launch spot, then the crowd ring (turned by `yaw` degrees about y).
std::vector<EntityRef> spawnPoints(Engine& e, Entity& group, const char* prefix, Vec3 spot, float yaw) {
  const Quat turn = fromEuler(Vec3(0.0f, yaw, 0.0f));
  std::vector<EntityRef> v{point(e, group, std::string(prefix) + "0", spot)};
  for (size_t n = 0; n < kCrowdOffsets.size(); ++n) {
    v.push_back(point(e, group, prefix + std::to_string(n + 1), spot + turn * kCrowdOffsets[n]));
  }
  return v;
}

// A ring over the slot. Entries alternate between opposite sides of it, so that a doubling of only
// a few clones still sits evenly on the flyer.
std::vector<EntityRef> twoXPoints(Engine& e, Entity& group, const std::string& prefix, Vec3 slot) {
  std::vector<EntityRef> v;
  for (int j = 0; j < kTwoXPositions; ++j) {
    // NOLINTNEXTLINE(bugprone-integer-division): whole rows and turns, on purpose
    const float turns = float(j / 2) / float(kTwoXPositions) + (j % 2 ? 0.5f : 0.0f);
    const float a = 2.0f * 3.14159265f * turns;
    const Vec3 at = slot + Vec3(kTwoXRingRadius * std::sin(a), kTwoXHeight, kTwoXRingRadius * std::cos(a));
    v.push_back(point(e, group, prefix + std::to_string(j), at));
  }
  return v;
}

void indicator(Engine& e, const char* name, Vec3 spot, Vec4 color) {
  Entity& ring = sceneOf(e).create(name);
  ring.setPosition(spot - Vec3(0.0f, kIndicatorDrop, 0.0f));
  ring.add<MeshVisual>(MeshKind::Cylinder, color, kIndicatorSize);
  ring.add<Animator>().addBool(CrowdSpawner::kBar, false);
}
}  // namespace

void buildCrowds(Engine& e, LevelRefs&) {
  indicator(e, "CircularSimple", layout::kPlayerLaunchSpot, kPlayerIndicator);
  indicator(e, "EnemyCircle", layout::kEnemyLaunchSpot, kEnemyIndicator);

  Entity& zone = sceneOf(e).create("ackapadestroyer");
  zone.setPosition(layout::kPlayerLaunchSpot);
  zone.add<Collider>(ColliderShape::Box, kAckapaSize, Vec3(0.0f), true);
  zone.add<Destroyer>();
  zone.setActive(false);

  Entity& playerSide = sceneOf(e).create("CharacterSpawn");
  auto& player = playerSide.add<CharacterSpawn>();
  player.Chars = templates(e, "PlayerChar");
  player.Character2x = templateOf(e, "PlayerChar2x");
  player.CharsPosition = spawnPoints(e, playerSide, "PlayerSpawnPoint", layout::kPlayerLaunchSpot, 0.0f);
  player.Left2XPos = twoXPoints(e, playerSide, "PlayerLeft2XPos", layout::kPlayerLeftSlot);
  player.Middle2XPos = twoXPoints(e, playerSide, "PlayerMiddle2XPos", layout::kPlayerMiddleSlot);
  player.Right2XPos = twoXPoints(e, playerSide, "PlayerRight2XPos", layout::kPlayerRightSlot);
  player.ackapadestroyer = &zone;

  Entity& enemySide = sceneOf(e).create("EnemySpawn");
  auto& enemy = enemySide.add<EnemySpawn>();
  enemy.Chars = templates(e, "EnemyChar");
  enemy.CharsPosition = spawnPoints(e, enemySide, "EnemySpawnPoint", layout::kEnemyLaunchSpot, kEnemySpawnEuler.y);
  enemy.CharsPosition[0]->setEulerAngles(kEnemySpawnEuler);
  enemy.Left2XPos = twoXPoints(e, enemySide, "EnemyLeft2XPos", layout::kEnemyLeftSlot);
  enemy.Middle2XPos = twoXPoints(e, enemySide, "EnemyMiddle2XPos", layout::kEnemyMiddleSlot);
  enemy.Right2XPos = twoXPoints(e, enemySide, "EnemyRight2XPos", layout::kEnemyRightSlot);

  // The level's pace.
  const LevelRecipe& recipe = stateOf<CurrentLevel>(e).recipe;
  enemy.stepSeconds = recipe.enemyStepSeconds;
  auto& ai = sceneOf(e).create("EnemyAI").add<EnemyAI>();
  ai.launchMin = recipe.launchMin;
  ai.launchMax = recipe.launchMax;
  ai.relaunchSeconds = recipe.relaunchSeconds;
  for (CrowdSpawner* side : {static_cast<CrowdSpawner*>(&player), static_cast<CrowdSpawner*>(&enemy)}) {
    side->maxFlight = kMaxFlight;
    side->growthSpacing = kGrowthSpacing;
    side->growthLayer = kGrowthLayer;
    side->growthHeight = kTwoXHeight;
    side->growthLayerStep = kGrowthLayerStep;
  }
}

}  // namespace bb
