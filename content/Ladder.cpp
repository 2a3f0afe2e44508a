// The ladder's recipes. Each designed row: name; the enemy's launch counts (min, max), its re-arm
// delay and its crowd's pace (seconds); the player's and the enemy's board mix (weights over
// plain, 2x, Big, PowerUp, 3x, Shield, Bumper, 5x, 10x); the ring's variant; the theme; a boss level
// or not.
//
// Level 1 is the game as it always was: every kind once on both sides, the enemy waiting for 1 to 6
// characters, 4 s between its launches, 1.5 s between its characters. From there the enemy waits for
// fuller crowds and builds them faster (by level 19 six at a time, a character about every second),
// and its boards turn to the ones that make each fighter tougher (Big, Shield) and to 2x and 3x gates:
// a crowd launched one character at a time meets a ring it cannot hold, while a full crowd sent
// through the best gate (3x on 3, 5x on 15, 10x on 26) still wins it. The player's course gets a
// plain board and the bumper more often, so picking the board matters. The pit ring, where part of
// the enemy's fixed launch drops through, is an early breather (level 18); later variants are the
// small ring.
#include "content/Ladder.h"

#include <algorithm>

#include "content/CharacterTuning.h"
#include "content/MetaTuning.h"
#include "content/RingTuning.h"
#include "flow/MenuManager.h"
#include "platform/Camera.h"
#include "platform/Prefs.h"
#include "platform/RunState.h"

namespace bb {

namespace {

using namespace tuning;

// The worlds, ten levels each; the first is the look the game always had.
constexpr LevelTheme kThemes[] = {
    {Camera::kDefaultBackground, kRingCanvas, kTrampolinePad, kEnemyTrampolinePad},                            // beach
    {{0.98f, 0.66f, 0.5f}, {0.97f, 0.9f, 0.8f, 1.0f}, {0.9f, 0.28f, 0.62f, 1.0f}, {1.0f, 0.72f, 0.2f, 1.0f}},  // sunset
    {{0.17f, 0.22f, 0.45f}, {0.86f, 0.89f, 0.96f, 1.0f}, {0.3f, 0.9f, 1.0f, 1.0f}, {1.0f, 0.5f, 0.9f, 1.0f}},  // night
    {{0.8f, 0.9f, 0.99f}, {0.97f, 0.98f, 1.0f, 1.0f}, {0.25f, 0.6f, 1.0f, 1.0f}, {0.95f, 0.4f, 0.4f, 1.0f}},   // snow
    {{0.6f, 0.34f, 0.3f},
     {0.95f, 0.86f, 0.76f, 1.0f},
     {1.0f, 0.62f, 0.1f, 1.0f},
     {0.9f, 0.22f, 0.5f, 1.0f}},  // volcano
};

struct Row {
  const char* name;
  int32_t launchMin, launchMax;
  double relaunchSeconds, enemyStepSeconds;
  BoardMix playerMix, enemyMix;
  const char* ring;
  int theme;
  bool boss;
};

// clang-format off
constexpr Row kDesigned[kDesignedLevels] = {
    {"First Bounce", 1, 6, 4.0, 1.5, {1, 1, 1, 1, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0, 0}, "standard", 0, false},
    {"Warm Up", 1, 6, 3.98, 1.49, {1, 1, 1, 1, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0, 0}, "standard", 0, false},
    {"Triple Trouble", 2, 6, 3.96, 1.45, {1, 1, 1, 1, 1, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0, 0}, "standard", 0, false},
    {"Beach Brawl", 2, 6, 3.94, 1.4, {1, 1, 1, 1, 1, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0, 0}, "standard", 0, false},
    {"Safe Hands", 2, 6, 3.9, 1.35, {1, 1, 1, 1, 1, 1, 0, 0, 0}, {1, 1, 1, 1, 0, 1, 0, 0, 0}, "standard", 0, false},
    {"Sand Storm", 2, 6, 3.9, 1.32, {1, 1, 1, 1, 1, 1, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 0, 0, 0}, "standard", 0, false},
    {"High Tide", 3, 6, 3.88, 1.3, {1, 1, 1, 1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 1, 1, 0, 0, 0}, "standard", 0, false},
    {"Palm Drop", 3, 6, 3.86, 1.27, {1, 1, 1, 1, 1, 1, 1, 0, 0}, {1, 1, 2, 1, 1, 1, 0, 0, 0}, "standard", 0, false},
    {"Wave Rider", 3, 6, 3.84, 1.24, {1, 1, 1, 1, 1, 1, 1, 0, 0}, {1, 1, 2, 0, 1, 1, 0, 0, 0}, "standard", 0, false},
    {"Beach King", 3, 6, 3.8, 1.2, {1, 1, 1, 1, 1, 1, 1, 0, 0}, {1, 1, 2, 0, 1, 1, 0, 0, 0}, "standard", 0, true},
    {"Golden Hour", 3, 6, 3.8, 1.18, {1, 1, 1, 1, 1, 1, 1, 0, 0}, {1, 1, 2, 0, 1, 1, 0, 0, 0}, "standard", 1, false},
    {"Dusk Dash", 4, 6, 3.78, 1.15, {2, 1, 1, 1, 1, 1, 1, 0, 0}, {1, 1, 2, 0, 1, 2, 0, 0, 0}, "standard", 1, false},
    {"Red Sky", 4, 6, 3.76, 1.12, {2, 1, 1, 1, 1, 1, 1, 0, 0}, {1, 1, 2, 0, 1, 2, 0, 0, 0}, "small", 1, false},
    {"Long Shadows", 4, 6, 3.74, 1.1, {2, 1, 1, 1, 1, 1, 1, 0, 0}, {0, 2, 2, 0, 1, 2, 0, 0, 0}, "standard", 1, false},
    {"High Five", 5, 6, 3.7, 1.0, {2, 1, 1, 1, 2, 1, 1, 1, 0}, {0, 2, 2, 0, 1, 2, 0, 0, 0}, "standard", 1, false},
    {"Last Light", 5, 6, 3.7, 1.0, {2, 1, 1, 1, 2, 1, 1, 1, 0}, {0, 2, 2, 0, 1, 2, 0, 0, 0}, "small", 1, false},
    {"Sun Dive", 5, 6, 3.68, 1.0, {2, 1, 1, 1, 2, 1, 1, 1, 0}, {0, 2, 2, 0, 1, 2, 0, 0, 0}, "standard", 1, false},
    {"Amber Ring", 5, 6, 3.66, 0.98, {2, 1, 1, 1, 2, 1, 2, 1, 0}, {0, 2, 2, 0, 1, 2, 0, 0, 0}, "pit", 1, false},
    {"Twilight Toss", 6, 6, 3.64, 0.96, {2, 1, 1, 1, 2, 1, 2, 1, 0}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 1, false},
    {"Sunset Titan", 6, 6, 3.6, 0.9, {3, 1, 1, 1, 2, 1, 2, 2, 0}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 1, true},
    {"Starlight", 6, 6, 3.58, 0.9, {3, 1, 1, 1, 3, 1, 2, 2, 0}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 2, false},
    {"Moon Hop", 6, 6, 3.56, 0.87, {3, 1, 1, 1, 3, 1, 2, 2, 0}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 2, false},
    {"Midnight Mob", 6, 6, 3.54, 0.85, {3, 1, 1, 1, 3, 1, 2, 2, 0}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 2, false},
    {"Neon Night", 6, 6, 3.52, 0.82, {3, 1, 1, 1, 3, 1, 2, 2, 0}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "small", 2, false},
    {"Comet Run", 6, 6, 3.5, 0.8, {3, 1, 1, 1, 3, 1, 2, 2, 0}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 2, false},
    {"Perfect Ten", 6, 6, 3.48, 0.8, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 2, false},
    {"Night Owls", 6, 6, 3.46, 0.8, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "small", 2, false},
    {"Star Crash", 6, 6, 3.44, 0.8, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 2, false},
    {"Eclipse", 6, 6, 3.42, 0.8, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 2, false},
    {"Night Emperor", 6, 6, 3.4, 0.85, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 2, true},
    {"First Frost", 6, 6, 3.38, 0.8, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 3, false},
    {"Snow Drift", 6, 6, 3.36, 0.8, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 3, false},
    {"Ice Rink", 6, 6, 3.34, 0.8, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 3, false},
    {"Blizzard", 6, 6, 3.32, 0.8, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "small", 3, false},
    {"Frozen Fists", 6, 6, 3.3, 0.8, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 3, false},
    {"Polar Drop", 6, 6, 3.28, 0.8, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 3, false},
    {"Avalanche", 6, 6, 3.26, 0.8, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "small", 3, false},
    {"Glacier", 6, 6, 3.24, 0.8, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 3, false},
    {"White Out", 6, 6, 3.22, 0.8, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 3, false},
    {"Frost Giant", 6, 6, 3.2, 0.8, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 3, true},
    {"Ash Fall", 6, 6, 3.18, 0.795, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 4, false},
    {"Lava Lane", 6, 6, 3.16, 0.79, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 4, false},
    {"Ember Rain", 6, 6, 3.14, 0.82, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "small", 4, false},
    {"Magma Mob", 6, 6, 3.12, 0.78, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 4, false},
    {"Fire Walk", 6, 6, 3.1, 0.775, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 4, false},
    {"Obsidian", 6, 6, 3.08, 0.77, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "small", 4, false},
    {"Eruption", 6, 6, 3.06, 0.765, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 4, false},
    {"Inferno", 6, 6, 3.04, 0.76, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 4, false},
    {"Molten Core", 6, 6, 3.02, 0.755, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 4, false},
    {"Volcano Lord", 6, 6, 3.0, 0.75, {3, 1, 1, 1, 2, 1, 2, 2, 1}, {0, 2, 2, 0, 2, 3, 0, 0, 0}, "standard", 4, true},
};
// clang-format on

// Each round past the designed levels: the enemy re-arms this much sooner and builds its crowd this
// much faster, down to the floors, and waits for one more character every other round. Gently: five
// rounds on, a careful player still wins most levels.
constexpr double kRoundRelaunch = 0.05, kRelaunchFloor = 2.0;
constexpr double kRoundStep = 0.01, kStepFloor = 0.6;

LevelRecipe fromRow(const Row& r) {
  LevelRecipe out;
  out.name = r.name;
  out.launchMin = r.launchMin;
  out.launchMax = r.launchMax;
  out.relaunchSeconds = r.relaunchSeconds;
  out.enemyStepSeconds = r.enemyStepSeconds;
  out.playerMix = r.playerMix;
  out.enemyMix = r.enemyMix;
  out.ring = r.ring;
  out.theme = kThemes[r.theme];
  out.boss = r.boss;
  return out;
}

}  // namespace

int levelOfCounter(int32_t counter) { return std::max(1, int(counter)); }

LevelRecipe levelRecipe(int level) {
  level = std::max(1, level);
  if (level <= kDesignedLevels) {
    return fromRow(kDesigned[level - 1]);
  }
  // The last ten again, a round harder each time (counted in 64 bits: any int is a level).
  const int64_t past = int64_t(level) - kDesignedLevels - 1;
  const int round = int(std::min<int64_t>(past / 10 + 1, kLadderRounds));
  LevelRecipe out = fromRow(kDesigned[kDesignedLevels - 10 + int(past % 10)]);
  out.name += " +" + std::to_string(past / 10 + 1);
  out.round = round;
  out.relaunchSeconds = std::max(kRelaunchFloor, out.relaunchSeconds - kRoundRelaunch * round);
  out.enemyStepSeconds = std::max(kStepFloor, out.enemyStepSeconds - kRoundStep * round);
  out.launchMin = std::min(out.launchMax, out.launchMin + round / 2);
  return out;
}

bool kindOnLevel(const LevelRecipe& r, BoardKindId id) {
  return r.playerMix[size_t(id)] > 0 || r.enemyMix[size_t(id)] > 0;
}

const CurrentLevel& enterLevel(Engine& e) {
  CurrentLevel& now = stateOf<CurrentLevel>(e);
  const DailyRun& daily = stateOf<DailyRun>(e);
  now.number = daily.day != 0 ? dailyLevel(daily.day, tuning::kDailyFirstLevel, tuning::kDailyLastLevel)
                              : levelOfCounter(prefsOf(e).getInt(MenuManager::kLevelKey));
  now.recipe = levelRecipe(now.number);
  return now;
}

}  // namespace bb
