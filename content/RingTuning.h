#pragma once
// Tuning of the ring battle's content: the character clips and their event times, the ring's
// geometry and look, the death effects, splashes and end-of-level effects. The fighters' own numbers
// (agent speed 8, ray 3, recoil 2500 every 2 s, bar wait 0.5 s) are the same for both sides and every
// level, and they stay with the behaviour (ring/Fighter.h).
#include <string_view>

#include "content/Layout.h"
#include "content/Tuning.h"
#include "platform/Catalogue.h"
#include "platform/Math.h"

namespace bb::tuning {

// ---- character clips (seconds of clip time; "Speed" scales playback, a power-up sets 5)
inline constexpr float kIdleClip = 1.6f;
inline constexpr float kWalkClip = 0.7f;
inline constexpr float kJumpClip = 0.9f;  // held on its last pose until the landing
inline constexpr float kDanceClip = 1.2f;
// The uppercut: wind-up, the blow lands, follow-through. Long enough for the opponent to be seen
// reeling, short enough that a fight of a few dozen fighters ends in seconds.
inline constexpr float kUpperCutClip = 0.9f;
// The player's blow lands early in the clip, the enemy's after a long wind-up: a player fighter's
// punch is cut short whenever any of its contacts ends, and the enemy's crowds come more often, so the
// player's side needs the quicker hands for a careful player to win most levels.
inline constexpr float kUpperCutLands = 0.3f;          // raises UpperCut
inline constexpr float kEnemyUpperCutLands = 0.7f;     // raises UpperCutEnemy
inline constexpr float kUpperCutEnds = kUpperCutClip;  // raises AnimEnd / AnimEndEnemy

// ---- the ring (floor box centred at the origin, top at layout::kRingTop)
inline constexpr float kRingFloorThickness = 1.0f;
inline constexpr float kRingPostHeight = 2.2f;
inline constexpr float kRingPostRadius = 0.3f;
inline constexpr float kRingRopeThickness = 0.08f;
inline constexpr float kRingRopeHeights[] = {0.7f, 1.3f, 1.9f};  // above the floor
inline constexpr float kRingApronHeight = 0.6f;                  // skirt under the floor's rim
inline constexpr Vec4 kRingCanvas{0.93f, 0.92f, 0.86f, 1.0f};
inline constexpr Vec4 kRingApron{0.14f, 0.18f, 0.32f, 1.0f};
inline constexpr Vec4 kRingPostBlue = kBlue;
inline constexpr Vec4 kRingPostRed = kRed;
inline constexpr Vec4 kRingRope{1.0f, 1.0f, 1.0f, 1.0f};

// ---- ring variants: the floor's half width, and a square pit in its middle (0: none) that a
// fighter knocked or landing into falls through to the fall-out zone. The navigation mesh is built
// from whatever floor boxes a variant lays, so the fighters walk round the pit.
struct RingShape {
  const char* name;
  float half;
  float pitHalf;
  const char* intro;  // the card its first appearance gets; none for the standard ring
};
inline constexpr RingShape kRingShapes[] = {
    {"standard", layout::kRingHalf, 0.0f, ""},
    // Three quarters of the floor: the crowds meet sooner and more land short or long.
    {"small", 0.75f * layout::kRingHalf, 0.0f, N_("NEW: SMALL RING!")},
    // Small enough that most landings miss it, wide enough that a recoil near it drops a fighter in.
    {"pit", layout::kRingHalf, 1.5f, N_("NEW: PIT IN THE RING!")},
};
// The variant of that name, the standard ring for an unknown one.
constexpr const RingShape& ringShape(std::string_view name) {
  for (const RingShape& r : kRingShapes) {
    if (name == r.name) {
      return r;
    }
  }
  return kRingShapes[0];
}
inline constexpr Vec4 kPitDark{0.02f, 0.02f, 0.04f, 1.0f};
inline constexpr Vec4 kPitRim{1.0f, 0.78f, 0.1f, 1.0f};  // hazard yellow round the hole
inline constexpr float kPitRimWidth = 0.18f;

// ---- death effects ("RedSphere" where an enemy fell, "BlueSphere" where a player fell)
inline constexpr float kSphereRadius = 0.3f;
inline constexpr float kSphereMass = 0.5f;
inline constexpr Vec4 kRedSphere = kRed;
inline constexpr Vec4 kBlueSphere = kBlue;

// ---- splashes where a sphere lands
inline constexpr double kSplashSeconds = 1.2;
inline constexpr Vec3 kSplashEuler{-90.0f, 0.0f, 0.0f};  // the splash sprays upwards

// ---- end of level
inline constexpr Vec3 kWinCameraPosition{9.0f, 9.0f, -13.0f};
inline constexpr float kWinCameraFov = 50.0f;
inline constexpr Vec3 kWinCameraTarget{0.0f, layout::kRingTop + 0.8f, 0.0f};
inline constexpr float kWinCameraOrbitDegPerSecond = 12.0f;
inline constexpr Vec3 kKonfetiPositions[] = {{-5.0f, 7.0f, -3.0f}, {0.0f, 8.0f, 0.0f}, {5.0f, 7.0f, 3.0f}};
inline constexpr Vec4 kKonfetiColour{1.0f, 0.85f, 0.2f, 1.0f};
inline constexpr Vec3 kFireworksPosition{0.0f, 10.0f, 6.0f};
inline constexpr Vec4 kFireworksColour{0.35f, 0.65f, 1.0f, 1.0f};
inline constexpr Vec3 kPinwheelPosition{0.0f, layout::kRingTop + 4.0f, layout::kRingHalf + 1.5f};
inline constexpr Vec4 kPinwheelColour{1.0f, 0.5f, 0.9f, 1.0f};

// ---- the boss of a boss level: it drops into the enemy's half a while after Play, so that the
// player's first launch meets it in the ring, and takes `kBossHits` landed uppercuts. Twice a
// character's size reads as the boss at a glance and still leaves the ring room to fight round it.
inline constexpr double kBossAfterPlay = 6.0;
inline constexpr int kBossHits = 5;
inline constexpr float kBossScale = 2.8f;
inline constexpr const char* kBossIntro = N_("BOSS FIGHT!");
inline constexpr Vec3 kBossDropAt{0.0f, layout::kRingTop + 7.0f, 0.4f * layout::kRingHalf};  // clear of a pit

// ---- health bars
inline constexpr float kBarSmoothing = 5.0f;

}  // namespace bb::tuning
