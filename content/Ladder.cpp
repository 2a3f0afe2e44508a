// The ladder's recipes. Each designed row: name; the enemy's launch counts (min, max), its re-arm
// delay and its crowd's pace (seconds); the player's and the enemy's board mix (weights over
// plain, 2x, Big, PowerUp, 3x, Shield, Bumper, 5x, 10x); the ring's variant; the theme; a boss level
// or not.
//
// Level 1 is the game as it always was: every kind once on both sides, the enemy waiting for 1 to 6
// characters, 4 s between its launches, 1.5 s between its characters. From there the enemy gets
// bigger crowds sooner and better boards, the player's course a plain board more often, and a new
// kind comes every few levels (3x on 3, Shield on 5, 5x on 15, 10x on 26; on the enemy's side a few
// levels later).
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
    {"Triple Trouble", 1, 6, 3.96, 1.49, {1, 1, 1, 1, 1, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0, 0}, "standard", 0, false},
    {"Beach Brawl", 2, 6, 3.94, 1.48, {1, 1, 1, 1, 1, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0, 0}, "standard", 0, false},
    {"Safe Hands", 2, 6, 3.92, 1.48, {1, 1, 1, 1, 1, 1, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0, 0}, "standard", 0, false},
    {"Sand Storm", 2, 6, 3.9, 1.47, {1, 1, 1, 1, 1, 1, 0, 0, 0}, {1, 1, 1, 1, 1, 0, 0, 0, 0}, "standard", 0, false},
    {"High Tide", 2, 6, 3.88, 1.47, {1, 1, 1, 1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 1, 0, 0, 0, 0}, "standard", 0, false},
    {"Palm Drop", 2, 6, 3.86, 1.46, {1, 1, 1, 1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 1, 1, 0, 0, 0}, "standard", 0, false},
    {"Wave Rider", 2, 6, 3.84, 1.46, {1, 1, 1, 1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 0, 0}, "standard", 0, false},
    {"Beach King", 2, 6, 3.82, 1.45, {1, 1, 1, 1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 0, 0}, "standard", 0, true},
    {"Golden Hour", 2, 6, 3.8, 1.45, {1, 1, 1, 1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 0, 0}, "standard", 1, false},
    {"Dusk Dash", 3, 6, 3.78, 1.44, {2, 1, 1, 1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 0, 0}, "standard", 1, false},
    {"Red Sky", 3, 6, 3.76, 1.44, {2, 1, 1, 1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 0, 0}, "small", 1, false},
    {"Long Shadows", 3, 6, 3.73, 1.43, {2, 1, 1, 1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 0, 0}, "standard", 1, false},
    {"High Five", 3, 6, 3.71, 1.43, {2, 1, 1, 1, 1, 1, 1, 1, 0}, {1, 2, 1, 1, 1, 1, 1, 0, 0}, "standard", 1, false},
    {"Last Light", 3, 6, 3.69, 1.42, {2, 1, 1, 1, 1, 1, 1, 1, 0}, {1, 2, 1, 1, 1, 1, 1, 0, 0}, "small", 1, false},
    {"Sun Dive", 3, 6, 3.67, 1.42, {2, 1, 1, 1, 1, 1, 1, 1, 0}, {1, 2, 1, 1, 1, 1, 1, 0, 0}, "standard", 1, false},
    {"Amber Ring", 3, 6, 3.65, 1.41, {2, 1, 1, 1, 1, 1, 2, 1, 0}, {1, 2, 1, 1, 1, 1, 1, 0, 0}, "pit", 1, false},
    {"Twilight Toss", 3, 6, 3.63, 1.41, {2, 1, 1, 1, 1, 1, 2, 1, 0}, {1, 2, 1, 1, 1, 1, 1, 0, 0}, "standard", 1, false},
    {"Sunset Titan", 3, 6, 3.61, 1.4, {2, 1, 1, 1, 2, 1, 2, 1, 0}, {1, 2, 1, 1, 1, 1, 1, 1, 0}, "standard", 1, true},
    {"Starlight", 3, 6, 3.59, 1.4, {2, 1, 1, 1, 2, 1, 2, 1, 0}, {1, 2, 1, 1, 1, 1, 1, 1, 0}, "standard", 2, false},
    {"Moon Hop", 3, 6, 3.57, 1.39, {2, 1, 1, 1, 2, 1, 2, 1, 0}, {1, 2, 1, 1, 2, 1, 1, 1, 0}, "standard", 2, false},
    {"Midnight Mob", 3, 6, 3.55, 1.39, {2, 1, 1, 1, 2, 1, 2, 1, 0}, {1, 2, 1, 1, 2, 1, 1, 1, 0}, "standard", 2, false},
    {"Neon Night", 3, 6, 3.53, 1.38, {2, 1, 1, 1, 2, 1, 2, 1, 0}, {1, 2, 1, 1, 2, 1, 1, 1, 0}, "small", 2, false},
    {"Comet Run", 3, 6, 3.51, 1.38, {2, 1, 1, 1, 2, 1, 2, 1, 0}, {1, 2, 1, 1, 2, 1, 1, 1, 0}, "standard", 2, false},
    {"Perfect Ten", 4, 6, 3.49, 1.37, {2, 1, 1, 1, 2, 1, 2, 1, 1}, {1, 2, 1, 1, 2, 1, 1, 1, 0}, "standard", 2, false},
    {"Night Owls", 4, 6, 3.47, 1.37, {2, 1, 1, 1, 2, 1, 2, 1, 1}, {1, 2, 1, 1, 2, 1, 1, 1, 0}, "pit", 2, false},
    {"Star Crash", 4, 6, 3.45, 1.36, {2, 1, 1, 1, 2, 1, 2, 1, 1}, {1, 2, 1, 1, 2, 1, 1, 1, 0}, "standard", 2, false},
    {"Eclipse", 4, 6, 3.43, 1.36, {2, 1, 1, 1, 2, 1, 2, 1, 1}, {1, 2, 1, 1, 2, 1, 1, 1, 0}, "standard", 2, false},
    {"Night Emperor", 4, 6, 3.41, 1.35, {2, 1, 1, 1, 2, 1, 2, 1, 1}, {1, 2, 1, 1, 2, 1, 1, 1, 0}, "standard", 2, true},
    {"First Frost", 4, 6, 3.39, 1.35, {2, 1, 1, 1, 2, 1, 2, 1, 1}, {1, 2, 1, 1, 2, 1, 1, 1, 0}, "standard", 3, false},
    {"Snow Drift", 4, 6, 3.37, 1.34, {2, 1, 1, 1, 2, 1, 2, 1, 1}, {1, 2, 1, 1, 2, 1, 1, 1, 0}, "standard", 3, false},
    {"Ice Rink", 4, 6, 3.35, 1.34, {2, 1, 1, 1, 2, 1, 3, 1, 1}, {1, 2, 1, 1, 2, 1, 1, 1, 0}, "standard", 3, false},
    {"Blizzard", 4, 6, 3.33, 1.33, {2, 1, 1, 1, 2, 1, 3, 1, 1}, {1, 2, 1, 1, 2, 1, 1, 1, 0}, "small", 3, false},
    {"Frozen Fists", 4, 6, 3.31, 1.33, {3, 1, 1, 1, 2, 1, 3, 2, 1}, {1, 2, 1, 1, 2, 2, 1, 1, 0}, "standard", 3, false},
    {"Polar Drop", 4, 6, 3.29, 1.32, {3, 1, 1, 1, 2, 1, 3, 2, 1}, {1, 2, 1, 1, 2, 2, 1, 1, 0}, "standard", 3, false},
    {"Avalanche", 4, 6, 3.27, 1.32, {3, 1, 1, 1, 2, 1, 3, 2, 1}, {1, 2, 1, 1, 2, 2, 1, 1, 0}, "pit", 3, false},
    {"Glacier", 4, 6, 3.24, 1.31, {3, 1, 1, 1, 2, 1, 3, 2, 1}, {1, 2, 1, 1, 2, 2, 1, 1, 0}, "standard", 3, false},
    {"White Out", 4, 6, 3.22, 1.31, {3, 1, 1, 1, 2, 1, 3, 2, 1}, {1, 2, 1, 1, 2, 2, 1, 1, 0}, "standard", 3, false},
    {"Frost Giant", 4, 6, 3.2, 1.3, {3, 1, 1, 1, 2, 1, 3, 2, 1}, {1, 2, 1, 1, 2, 2, 1, 1, 0}, "standard", 3, true},
    {"Ash Fall", 5, 6, 3.18, 1.3, {3, 1, 1, 1, 2, 1, 3, 2, 2}, {1, 2, 1, 1, 2, 2, 1, 1, 0}, "standard", 4, false},
    {"Lava Lane", 5, 6, 3.16, 1.29, {3, 1, 1, 1, 2, 1, 3, 2, 2}, {1, 2, 1, 1, 2, 2, 1, 1, 0}, "standard", 4, false},
    {"Ember Rain", 5, 6, 3.14, 1.29, {3, 1, 1, 1, 2, 1, 3, 2, 2}, {1, 2, 1, 1, 2, 2, 1, 1, 0}, "small", 4, false},
    {"Magma Mob", 5, 6, 3.12, 1.28, {3, 1, 1, 1, 2, 1, 3, 2, 2}, {1, 2, 1, 1, 2, 2, 1, 1, 0}, "standard", 4, false},
    {"Fire Walk", 5, 6, 3.1, 1.28, {3, 1, 1, 1, 2, 1, 3, 2, 2}, {1, 2, 1, 1, 2, 2, 1, 1, 0}, "standard", 4, false},
    {"Obsidian", 5, 6, 3.08, 1.27, {3, 1, 1, 1, 2, 1, 3, 2, 2}, {1, 2, 1, 1, 2, 2, 1, 1, 0}, "pit", 4, false},
    {"Eruption", 5, 6, 3.06, 1.27, {3, 1, 1, 1, 2, 1, 3, 2, 2}, {1, 2, 1, 1, 2, 2, 1, 1, 0}, "standard", 4, false},
    {"Inferno", 5, 6, 3.04, 1.26, {3, 1, 1, 1, 2, 1, 3, 2, 2}, {1, 2, 1, 1, 2, 2, 1, 1, 0}, "standard", 4, false},
    {"Molten Core", 5, 6, 3.02, 1.26, {3, 1, 1, 1, 2, 1, 3, 2, 2}, {1, 2, 1, 1, 2, 2, 1, 1, 0}, "standard", 4, false},
    {"Volcano Lord", 5, 6, 3.0, 1.25, {3, 1, 1, 1, 2, 1, 3, 2, 2}, {1, 2, 1, 1, 2, 2, 1, 1, 0}, "standard", 4, true},
};
// clang-format on

// Each round past the designed levels: the enemy re-arms this much sooner and builds its crowd this
// much faster, down to the floors, and waits for one more character every other round.
constexpr double kRoundRelaunch = 0.1, kRelaunchFloor = 2.0;
constexpr double kRoundStep = 0.03, kStepFloor = 1.0;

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
