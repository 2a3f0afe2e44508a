#pragma once
// The shared flags of one program run, one struct per owner class, addressed as owner and name:
// shared.DragAndShoot.Delay. They keep their values across reloads of the level scene; a new program
// run (and a new Engine) starts from the initial values below. All owners stand in this one header, as
// one table, so that every behaviour can reach every flag without including the others' headers.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>

#include "platform/Scene.h"

namespace bb {

class DrawTrajectory;

// Six step flags of a spawn sequence.
struct SpawnStepFlags {
  bool Char1Bool = false, Char2Bool = false, Char3Bool = false, Char4Bool = false, Char5Bool = false, Char6Bool = false;
  void setAll(bool v) { Char1Bool = Char2Bool = Char3Bool = Char4Bool = Char5Bool = Char6Bool = v; }
  bool& step(int k) {  // k = 1..6
    bool* f[] = {&Char1Bool, &Char2Bool, &Char3Bool, &Char4Bool, &Char5Bool, &Char6Bool};
    return *f[k - 1];
  }
};

struct MenuManagerShared {
  bool StartGameBool = false;
  int32_t vibrat = 1;  // 0 means haptic taps on
  int32_t soundon = 1;
};

struct DragAndShootShared {
  bool isShoot = false;
  bool Delay = false;
};

struct DrawTrajectoryShared {
  Ref<DrawTrajectory> Instance;  // the preview of the latest launch character; reads empty once destroyed
};

struct CharacterSpawnShared : SpawnStepFlags {
  int32_t i = 0;
  bool LeftChar2x = false, MiddleChar2x = false, RightChar2x = false;
};

struct EnemySpawnShared : SpawnStepFlags {
  int32_t i = 0;
  bool EnemyLeftChar2x = false, EnemyMiddleChar2x = false, EnemyRightChar2x = false;
};

struct EnemyAIShared {
  int32_t Spawnedchar = 0;
  bool enemyjump = false;
  bool randcont = false;
};

struct RandomTranbolinShared {
  bool AreaBoolCharacter = false, AreaBoolEnemy = false;
  bool SpawnLeft = false, EnemySpawnLeft = false;
  bool SpawnMiddle = false, EnemySpawnMiddle = false;
  bool SpawnRight = false, EnemySpawnRight = false;
  bool closedrag = false;
};

struct FighterShared {
  bool barbool = false;
  bool barbooldelay = false;
};

struct RingBarShared {
  bool Barboolenemy = false;
  bool Barboolchar = false;
  bool barboolhavaifısek = false;
  bool fisek = false;
};

struct RingScriptShared {
  bool GameOver = false;
};

struct SharedState {
  MenuManagerShared MenuManager;
  DragAndShootShared DragAndShoot;
  DrawTrajectoryShared DrawTrajectory;
  CharacterSpawnShared CharacterSpawn;
  EnemySpawnShared EnemySpawn;
  EnemyAIShared EnemyAI;
  RandomTranbolinShared RandomTranbolin;
  FighterShared PLAYERAI;
  FighterShared Enemy;
  RingBarShared RingBar;
  RingScriptShared RingScript;

  // Every flag by owner and name, for dumps.
  nlohmann::ordered_json toJson() const;
};

// The player's launch cycle starts over: spawn counter and step flags cleared, launcher open.
inline void resetPlayerLaunchCycle(SharedState& s) {
  s.CharacterSpawn.i = 0;
  s.CharacterSpawn.setAll(false);
  s.DragAndShoot.Delay = false;
}

}  // namespace bb
