#pragma once
// What a player earns around the levels: the star rule, the look of the stars, and the unlock track.
#include <array>
#include <iterator>

#include "flow/Progress.h"
#include "platform/Catalogue.h"
#include "platform/Effects.h"
#include "platform/Math.h"
#include "ring/WinStars.h"

namespace bb::tuning {

// Autoplayed wins of the first level run 32-52 s from Play, the blue bar's low between 34 and 50: the
// holding star asks for a bar never more than ten points down, the quick star for a win inside 42 s,
// and each comes in about half the wins, so three stars take a win that went well both ways.
inline constexpr StarRule kStarRule{.holdBlue = 40, .fastSeconds = 42.0};
inline constexpr Vec4 kStarLit{1.0f, 0.82f, 0.15f, 1.0f};
inline constexpr Vec4 kStarUnlit{0.03f, 0.05f, 0.16f, 0.55f};
inline constexpr float kStarPopStagger = 0.25f;  // s between the stars popping in, on the real clock

}  // namespace bb::tuning

namespace bb::tuning {

// The unlock track, in the order it is earned: a colour, a hat and a trail by turns, each step a
// little further than the last. A level won gives 2 to 4 points, so the first rewards come within
// the first few levels and the last near level 40.
inline constexpr Reward kRewardTrack[] = {
    {N_("MINT"), LookSlot::Colour, 3},       {N_("CAP"), LookSlot::Hat, 6},      {N_("SPARKS"), LookSlot::Trail, 10},
    {N_("GOLD"), LookSlot::Colour, 15},      {N_("CROWN"), LookSlot::Hat, 21},   {N_("BUBBLES"), LookSlot::Trail, 28},
    {N_("VIOLET"), LookSlot::Colour, 36},    {N_("TOP HAT"), LookSlot::Hat, 45}, {N_("RAINBOW"), LookSlot::Trail, 55},
    {N_("LIME"), LookSlot::Colour, 66},      {N_("HORNS"), LookSlot::Hat, 78},   {N_("EMBERS"), LookSlot::Trail, 91},
    {N_("MIDNIGHT"), LookSlot::Colour, 105}, {N_("HALO"), LookSlot::Hat, 120},   {N_("COMET"), LookSlot::Trail, 136},
};
inline constexpr int kRewardCount = int(std::size(kRewardTrack));

// How the track's rewards are drawn on the player's crowd (never the enemy's, and never in play: the
// drawing alone reads them). A colour repaints the limbs (the body keeps the side's blue), a hat
// stands on the head, a trail follows the flying leader.
struct HatPiece {
  MeshKind mesh = MeshKind::Box;
  Vec4 colour{1.0f};
  Vec3 size{0.0f}, offset{0.0f};  // on the head bone
};
struct RewardLook {
  Vec4 colour{1.0f};  // a colour's paint, a trail's colour, a hat's main colour (its swatch)
  std::array<HatPiece, 3> hat{};
  int hatPieces = 0;
  bool rainbow = false;    // a trail that runs through many colours
  float trailSize = 0.3f;  // the first ball of a trail, world units
};

namespace rewards {
inline constexpr Vec4 kGold{1.0f, 0.8f, 0.2f, 1.0f};
inline constexpr Vec4 kIvory{0.98f, 0.95f, 0.85f, 1.0f};
inline constexpr Vec4 kCapRed{0.9f, 0.2f, 0.25f, 1.0f};
inline constexpr Vec4 kTopHat{0.1f, 0.1f, 0.14f, 1.0f};
constexpr RewardLook paint(Vec4 c) { return RewardLook{.colour = c}; }
constexpr RewardLook hat(Vec4 main, HatPiece a, HatPiece b = {}, HatPiece c = {}) {
  return RewardLook{.colour = main, .hat = {a, b, c}, .hatPieces = b.size.x == 0.0f ? 1 : c.size.x == 0.0f ? 2 : 3};
}
constexpr RewardLook trail(Vec4 c, float size, bool rainbow = false) {
  return RewardLook{.colour = c, .rainbow = rainbow, .trailSize = size};
}
}  // namespace rewards

// One row per reward of kRewardTrack. The head is a sphere of 0.36 on its bone, its top 0.2 above it.
inline constexpr std::array<RewardLook, size_t(kRewardCount)> kRewardLooks = {{
    rewards::paint({0.3f, 0.92f, 0.66f, 1.0f}),  // MINT
    rewards::hat(rewards::kCapRed, {MeshKind::Cylinder, rewards::kCapRed, {0.36f, 0.1f, 0.36f}, {0.0f, 0.17f, 0.0f}},
                 {MeshKind::Box, rewards::kCapRed, {0.22f, 0.03f, 0.2f}, {0.0f, 0.13f, 0.19f}}),  // CAP
    rewards::trail({1.0f, 0.9f, 0.3f, 1.0f}, 0.18f),                                              // SPARKS
    rewards::paint(rewards::kGold),                                                               // GOLD
    rewards::hat(rewards::kGold, {MeshKind::Cylinder, rewards::kGold, {0.3f, 0.12f, 0.3f}, {0.0f, 0.23f, 0.0f}},
                 {MeshKind::Sphere, {0.95f, 0.2f, 0.3f, 1.0f}, {0.07f, 0.07f, 0.07f}, {0.0f, 0.25f, 0.15f}},
                 {MeshKind::Sphere, {0.2f, 0.6f, 1.0f, 1.0f}, {0.06f, 0.06f, 0.06f}, {0.0f, 0.31f, 0.0f}}),  // CROWN
    rewards::trail({0.6f, 0.9f, 1.0f, 1.0f}, 0.34f),                                                         // BUBBLES
    rewards::paint({0.68f, 0.42f, 1.0f, 1.0f}),                                                              // VIOLET
    rewards::hat(rewards::kTopHat, {MeshKind::Cylinder, rewards::kTopHat, {0.26f, 0.3f, 0.26f}, {0.0f, 0.33f, 0.0f}},
                 {MeshKind::Cylinder, rewards::kTopHat, {0.44f, 0.03f, 0.44f}, {0.0f, 0.18f, 0.0f}},
                 {MeshKind::Cylinder, rewards::kCapRed, {0.27f, 0.05f, 0.27f}, {0.0f, 0.22f, 0.0f}}),  // TOP HAT
    rewards::trail({1.0f, 1.0f, 1.0f, 1.0f}, 0.26f, true),                                             // RAINBOW
    rewards::paint({0.62f, 0.95f, 0.2f, 1.0f}),                                                        // LIME
    rewards::hat(rewards::kIvory, {MeshKind::Capsule, rewards::kIvory, {0.07f, 0.18f, 0.07f}, {0.12f, 0.24f, 0.03f}},
                 {MeshKind::Capsule, rewards::kIvory, {0.07f, 0.18f, 0.07f}, {-0.12f, 0.24f, 0.03f}}),  // HORNS
    rewards::trail({1.0f, 0.45f, 0.1f, 1.0f}, 0.22f),                                                   // EMBERS
    rewards::paint({0.12f, 0.14f, 0.38f, 1.0f}),                                                        // MIDNIGHT
    rewards::hat(rewards::kGold,
                 {MeshKind::Cylinder, rewards::kGold, {0.36f, 0.025f, 0.36f}, {0.0f, 0.38f, 0.0f}}),  // HALO
    rewards::trail({0.95f, 0.97f, 1.0f, 1.0f}, 0.45f),                                                // COMET
}};

}  // namespace bb::tuning

namespace bb::tuning {

// The daily level is drawn from these levels of the ladder: past the first lessons, within the
// levels made by hand.
inline constexpr int kDailyFirstLevel = 3;
inline constexpr int kDailyLastLevel = 50;

// ---- the menu's own screens (reference 1080 x 1920): a row of buttons under PLAY, the unlock screen
inline constexpr Vec2 kMetaButtonSize{300.0f, 120.0f};
inline constexpr Vec2 kLevelsButtonAt{190.0f, 850.0f};
inline constexpr Vec2 kDailyButtonAt{540.0f, 850.0f};
inline constexpr Vec2 kLooksButtonAt{890.0f, 850.0f};
inline constexpr Vec2 kLooksPanelAt{540.0f, 940.0f};
inline constexpr Vec2 kLooksPanelSize{1000.0f, 1600.0f};
inline constexpr float kLooksColumnX[3] = {220.0f, 540.0f, 860.0f};
inline constexpr Vec2 kLooksTileSize{290.0f, 170.0f};
inline constexpr float kLooksRowStep = 195.0f;
inline constexpr Vec4 kDailyButton{1.0f, 0.55f, 0.15f, 1.0f};  // warm: the day's own
inline constexpr int kMapRows = 8;
inline constexpr Vec2 kMapRowSize{900.0f, 120.0f};
inline constexpr float kMapRowStep = 140.0f;
inline constexpr Vec4 kLookEarned{0.16f, 0.45f, 1.0f, 1.0f};
inline constexpr Vec4 kLookLocked{0.42f, 0.44f, 0.52f, 1.0f};  // grey: a button face too dark is lifted to blue

}  // namespace bb::tuning
