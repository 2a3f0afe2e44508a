#pragma once
// The ladder of levels: a recipe per level number, kept as data (content/Ladder.cpp). Levels 1 to
// kDesignedLevels are made by hand; past them the last ten are played again and again, each round a
// little harder than the one before, up to kLadderRounds rounds, so that any level is playable.
//
// The level number is the stored counter "LevelCount" as the level counter shows it: an absent (0)
// counter is level 1; a counter below 1 can only come from a damaged file and plays as level 1.
#include <array>
#include <cstdint>
#include <string>

#include "content/BoardKinds.h"
#include "platform/Math.h"

namespace bb {

class Engine;

inline constexpr int kDesignedLevels = 50;
inline constexpr int kLadderRounds = 5;  // rounds past the designed levels that still raise the pace

// Weights over the board kinds, in table order: a slot draws each kind with its weight's share.
using BoardMix = std::array<int32_t, kBoardKindCount>;

struct LevelTheme {
  Vec3 sky;        // the world's background
  Vec4 ring;       // the ring's canvas
  Vec4 playerPad;  // the first trampolines' pads
  Vec4 enemyPad;
};

struct LevelRecipe {
  std::string name;
  // The enemy: how many characters it waits for before a launch (drawn from min to max, both
  // included, within 1 to 6), the wait before it goes again, and the pace of its crowd.
  int32_t launchMin = 1, launchMax = 6;
  double relaunchSeconds = 4.0;
  double enemyStepSeconds = 1.5;
  BoardMix playerMix{};
  BoardMix enemyMix{};
  std::string ring;  // the ring's variant
  LevelTheme theme;
  bool boss = false;
  int round = 0;  // past the designed levels: which round of the last ten (0 for a designed level)
};

// The recipe of a level number (any int: below 1 reads as level 1).
LevelRecipe levelRecipe(int level);
// The level a stored counter plays.
int levelOfCounter(int32_t counter);
// A kind appears on the level when either side's mix weighs it.
bool kindOnLevel(const LevelRecipe& r, BoardKindId id);

// The level this run's scene is playing: set as the level scene is built, from the stored counter.
struct CurrentLevel {
  int number = 1;
  LevelRecipe recipe = levelRecipe(1);
};
// Reads the counter of the engine's preferences, sets CurrentLevel and returns it.
const CurrentLevel& enterLevel(Engine& e);

}  // namespace bb
