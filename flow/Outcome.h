#pragma once
// How the current level ended, for the runner (--until outcome) and the autoplay summary. Not one of
// the behaviours' shared flags (nothing in play reads it): the ring's bar behaviour resets it when a
// level starts and records the first outcome; the ring's floor counts the characters that land (each
// once).
#include <string>

namespace bb {

struct LevelOutcome {
  bool decided = false;
  std::string winner;    // "player" or "enemy"
  double time = 0.0;     // game time of the outcome
  int playerLanded = 0;  // characters each side brought into the ring this level
  int enemyLanded = 0;
  int levelsPlayed = 0;  // levels of this run that reached an outcome
};

}  // namespace bb
