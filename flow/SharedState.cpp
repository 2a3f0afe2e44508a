#include "flow/SharedState.h"

#include <nlohmann/json.hpp>

namespace bb {

namespace {
void steps(nlohmann::ordered_json& j, const SpawnStepFlags& f) {
  j["Char1Bool"] = f.Char1Bool;
  j["Char2Bool"] = f.Char2Bool;
  j["Char3Bool"] = f.Char3Bool;
  j["Char4Bool"] = f.Char4Bool;
  j["Char5Bool"] = f.Char5Bool;
  j["Char6Bool"] = f.Char6Bool;
}
}  // namespace

nlohmann::ordered_json SharedState::toJson() const {
  nlohmann::ordered_json j;
  j["MenuManager"] = {
      {"StartGameBool", MenuManager.StartGameBool}, {"vibrat", MenuManager.vibrat}, {"soundon", MenuManager.soundon}};
  j["DragAndShoot"] = {{"isShoot", DragAndShoot.isShoot}, {"Delay", DragAndShoot.Delay}};
  nlohmann::ordered_json inst = nullptr;
  if (const Component* d = DrawTrajectory.Instance.component()) {
    inst = d->entity().name();
  }
  j["DrawTrajectory"] = {{"Instance", inst}};
  {
    nlohmann::ordered_json c;
    c["i"] = CharacterSpawn.i;
    steps(c, CharacterSpawn);
    c["LeftChar2x"] = CharacterSpawn.LeftChar2x;
    c["MiddleChar2x"] = CharacterSpawn.MiddleChar2x;
    c["RightChar2x"] = CharacterSpawn.RightChar2x;
    j["CharacterSpawn"] = c;
  }
  {
    nlohmann::ordered_json c;
    c["i"] = EnemySpawn.i;
    steps(c, EnemySpawn);
    c["EnemyLeftChar2x"] = EnemySpawn.EnemyLeftChar2x;
    c["EnemyMiddleChar2x"] = EnemySpawn.EnemyMiddleChar2x;
    c["EnemyRightChar2x"] = EnemySpawn.EnemyRightChar2x;
    j["EnemySpawn"] = c;
  }
  j["EnemyAI"] = {
      {"Spawnedchar", EnemyAI.Spawnedchar}, {"enemyjump", EnemyAI.enemyjump}, {"randcont", EnemyAI.randcont}};
  const auto& r = RandomTranbolin;
  j["RandomTranbolin"] = {{"AreaBoolCharacter", r.AreaBoolCharacter},
                          {"AreaBoolEnemy", r.AreaBoolEnemy},
                          {"SpawnLeft", r.SpawnLeft},
                          {"EnemySpawnLeft", r.EnemySpawnLeft},
                          {"SpawnMiddle", r.SpawnMiddle},
                          {"EnemySpawnMiddle", r.EnemySpawnMiddle},
                          {"SpawnRight", r.SpawnRight},
                          {"EnemySpawnRight", r.EnemySpawnRight},
                          {"closedrag", r.closedrag}};
  j["PLAYERAI"] = {{"barbool", PLAYERAI.barbool}, {"barbooldelay", PLAYERAI.barbooldelay}};
  j["Enemy"] = {{"barbool", Enemy.barbool}, {"barbooldelay", Enemy.barbooldelay}};
  j["RingBar"] = {{"Barboolenemy", RingBar.Barboolenemy},
                  {"Barboolchar", RingBar.Barboolchar},
                  {"barboolhavaifısek", RingBar.barboolhavaifısek},
                  {"fisek", RingBar.fisek}};
  j["RingScript"] = {{"GameOver", RingScript.GameOver}};
  return j;
}

}  // namespace bb
