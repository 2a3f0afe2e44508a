/*
 * Writes the shared flags out as one JSON object with an inner object per owner. The two spawn
 * sequences go through a common helper because their counter and step flags match and just the
 * lane names differ. Nothing here walks the structs, so a flag added to the header appears in the
 * dump only once it is added here by hand.
 */
#include "flow/SharedState.h"

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <utility>

namespace bb {

namespace {
// A spawn sequence's counter, its six step flags, then its three lanes' doubled flags.
nlohmann::ordered_json spawnJson(int32_t i, const SpawnStepFlags& f,
                                 std::initializer_list<std::pair<const char*, bool>> doubled) {
  // ordered_json keeps keys in insertion order, so the assignments below fix the layout; plain
  // json would sort them by name.
  nlohmann::ordered_json j;
  j["i"] = i;
  j["Char1Bool"] = f.Char1Bool;
  j["Char2Bool"] = f.Char2Bool;
  j["Char3Bool"] = f.Char3Bool;
  j["Char4Bool"] = f.Char4Bool;
  j["Char5Bool"] = f.Char5Bool;
  j["Char6Bool"] = f.Char6Bool;
  for (const auto& [name, value] : doubled) {
    j[name] = value;
  }
  return j;
}
}  // namespace

nlohmann::ordered_json SharedState::toJson() const {
  nlohmann::ordered_json j;
  j["MenuManager"] = {
      {"StartGameBool", MenuManager.StartGameBool}, {"vibrat", MenuManager.vibrat}, {"soundon", MenuManager.soundon}};
  j["DragAndShoot"] = {{"isShoot", DragAndShoot.isShoot}, {"Delay", DragAndShoot.Delay}};
  // Stays null when the reference is empty, so Instance is either an entity's name or null.
  nlohmann::ordered_json inst = nullptr;
  if (const Component* d = DrawTrajectory.Instance.component()) {
    inst = d->entity().name();
  }
  j["DrawTrajectory"] = {{"Instance", inst}};
  const auto& cs = CharacterSpawn;
  // cs is passed whole as the second argument and binds to its SpawnStepFlags base, so the step
  // flags are read in place.
  j["CharacterSpawn"] = spawnJson(
      cs.i, cs, {{"LeftChar2x", cs.LeftChar2x}, {"MiddleChar2x", cs.MiddleChar2x}, {"RightChar2x", cs.RightChar2x}});
  const auto& es = EnemySpawn;
  j["EnemySpawn"] = spawnJson(es.i, es,
                              {{"EnemyLeftChar2x", es.EnemyLeftChar2x},
                               {"EnemyMiddleChar2x", es.EnemyMiddleChar2x},
                               {"EnemyRightChar2x", es.EnemyRightChar2x}});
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
  // The third key holds a non-ASCII letter, so this source must stay UTF-8: the library's dump
  // throws on invalid UTF-8 by default.
  j["RingBar"] = {{"Barboolenemy", RingBar.Barboolenemy},
                  {"Barboolchar", RingBar.Barboolchar},
                  {"barboolhavaifısek", RingBar.barboolhavaifısek},
                  {"fisek", RingBar.fisek}};
  // The outer braces matter even for one flag: a list of pairs becomes an object, a bare pair a
  // two-element array.
  j["RingScript"] = {{"GameOver", RingScript.GameOver}};
  return j;
}

}  // namespace bb
