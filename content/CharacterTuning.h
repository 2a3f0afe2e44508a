#pragma once
// Tuning of the characters of both sides and of the first trampolines: body shape, masses, the
// launcher's multipliers, colours.
//
// Masses. A continuous force changes a body's velocity by force x 0.02 / mass over one step. With
// kCharacterMass 8 the fixed forces of the game give:
//   enemy launch (+-1500, 2000, -2500): v = (+-3.75, 5, -6.25); it comes down at board height (0.4
//     below its feet) about 6.8 along -z and 4.1 along x from its launch spot, where its slots stand;
//   enemy middle board (0, 4500, -2500): dv = (0, 11.25, -6.25), about 2.3 s of flight, 14 (from rest)
//     to 28 (keeping the launch's 6.25) further along -z, into the ring;
//   player middle board (0, 4000, 3000): dv = (0, 10, 7.5), about 2 s, 15 to 27 along +z.
// launchSpeed() follows the layout, so a drag of kAimDragPixels lands on the player's slot line
// wherever it stands.
#include <algorithm>
#include <cmath>

#include "content/CourseTuning.h"
#include "content/Layout.h"
#include "content/Tuning.h"
#include "platform/FixedStep.h"
#include "platform/Math.h"

namespace bb::tuning {

// ---- body (the character's root is the centre of its capsule, so a press on its screen position
// hits it; it stands along +y and faces +z)
inline constexpr float kCharacterMass = 8.0f;
inline constexpr float kCharacterRadius = 0.35f;  // capsule radius: crowd spawn points keep 2x this apart
inline constexpr float kCharacterHeight = 1.8f;   // capsule height, feet to crown
// High, so that a landing's impact takes most of the slide out and a character stays on the ring
// (the static ground's own friction multiplies it).
inline constexpr float kCharacterFriction = 1.6f;
inline constexpr float kAnimatorSpeed = 1.0f;  // "Speed" before a power-up sets 5

// ---- colours
inline constexpr Vec4 kPlayerBody = kBlue;
inline constexpr Vec4 kPlayerLimb{0.3f, 0.58f, 1.0f, 1.0f};
inline constexpr Vec4 kEnemyBody = kRed;
inline constexpr Vec4 kEnemyLimb{1.0f, 0.38f, 0.34f, 1.0f};
inline constexpr Vec4 kSkin{1.0f, 0.86f, 0.7f, 1.0f};
// The sides' marks on the head, so they differ without their colours.
inline constexpr Vec4 kPlayerMark{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Vec3 kPlayerMarkSize{0.385f, 0.08f, 0.385f};
inline constexpr Vec3 kPlayerMarkAt{0.0f, 0.07f, 0.0f};
inline constexpr Vec4 kEnemyMark{0.1f, 0.1f, 0.16f, 1.0f};
inline constexpr Vec3 kEnemyMarkSize{0.07f, 0.14f, 0.34f};
inline constexpr Vec3 kEnemyMarkAt{0.0f, 0.2f, -0.01f};
inline constexpr Vec4 kEyeWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Vec4 kHandFire{1.0f, 0.55f, 0.1f, 1.0f};
inline constexpr Vec4 kArcColour{1.0f, 1.0f, 1.0f, 0.9f};
inline constexpr float kArcWidth = 0.15f;

// ---- launcher
inline constexpr float kPhysicsGravity = 9.81f;
// Drag straight down that lands the launch character on the player's slot line. The pad stands above
// the boards, so the landing grows little faster than the drag and the long boards take every pull
// from about 120 to 340 pixels, longer ones the ring; shorter ones drop off the pad's edge (and the
// cycle starts over).
inline constexpr float kAimDragPixels = 242.0f;
inline constexpr int32_t kArcSegments = 20;
inline constexpr float kBoardTop = layout::kPlayerMiddleSlot.y + kBoardSize.y * 0.5f;  // where a flight meets them

// ---- a launched character that comes to rest short of the ring falls out (course/RestFallOut.h):
// still means slower than this for this long, which outlasts a board's 1.5 s retirement.
inline constexpr float kRestSpeed = 0.25f;
inline constexpr float kRestSeconds = 2.0f;
// ---- a fighter off the ring's floor this long is stranded and falls out (ring/StrandedFighter.h);
// one knocked over the edge reaches the fall-out zone well before.
inline constexpr float kStrandedSeconds = 3.0f;

// ---- the boss of a boss level: five characters' weight, so that a recoil (2500 over one step)
// moves it about a fifth as far as it moves a character.
inline constexpr float kBossMass = 5.0f * kCharacterMass;
inline constexpr Vec4 kBossCrown{1.0f, 0.8f, 0.15f, 1.0f};
inline constexpr Vec3 kBossCrownSize{0.3f, 0.14f, 0.3f};  // on the head, in the head's units
inline constexpr Vec3 kBossCrownOffset{0.0f, 0.2f, 0.0f};

// ---- first trampolines (local to the trampoline's root, which stands at layout's first area)
inline constexpr Vec3 kTrampolineSize{5.0f, 0.6f, 5.0f};  // solid box the launch character stands on
inline constexpr float kTrampolineTop =
    layout::kPlayerLaunchSpot.y - layout::kPlayerFirstArea.y - kCharacterHeight * 0.5f - 0.05f;  // under the feet
inline constexpr Vec3 kTrampolineCenter{0.0f, kTrampolineTop - kTrampolineSize.y * 0.5f, 0.0f};
// The trigger volume is a slab around the pad that holds a standing character's feet: it stays in
// while it rests or hops and leaves once it takes off. The slab stays below the character's centre,
// because presses are ray casts that stop at triggers too: a press aimed at the character must reach
// its capsule before the slab.
inline constexpr float kTriggerBelow = 0.2f;   // under the pad
inline constexpr float kTriggerAbove = 0.4f;   // over the pad's top: how high a hop still counts as on it
inline constexpr float kTriggerMargin = 0.3f;  // beyond the pad's sides
inline constexpr Vec3 kTrampolineTriggerSize{kTrampolineSize.x + 2.0f * kTriggerMargin,
                                             kTrampolineSize.y + kTriggerBelow + kTriggerAbove,
                                             kTrampolineSize.z + 2.0f * kTriggerMargin};
inline constexpr Vec3 kTrampolineTriggerCenter{
    0.0f, kTrampolineTop + 0.5f * (kTriggerAbove - kTrampolineSize.y - kTriggerBelow), 0.0f};
// The player's pad reaches only a little way ahead of the launch spot (its crowd still stands on it),
// so that a short pull already clears its front edge and drops onto the boards below.
inline constexpr Vec3 kPlayerPadShift{0.0f, 0.0f, -0.8f};
inline constexpr Vec4 kTrampolinePad{1.0f, 0.3f, 0.55f, 1.0f};
inline constexpr Vec4 kTrampolineBase{0.15f, 0.2f, 0.35f, 1.0f};
inline constexpr Vec4 kEnemyTrampolinePad{1.0f, 0.55f, 0.2f, 1.0f};

// Launch force per pixel of drag (speed and forceMultiplier alike, so the arc shows the flight). A
// drag of d pixels straight down gives vy = vz = d x speed x step / mass; a body launched at 45 degrees
// that falls h below its start lands R away when u^2 = g R^2 / (2 (R + h)).
inline float launchSpeed() {
  const float R = std::abs(layout::kPlayerSlotZ - layout::kPlayerLaunchSpot.z);
  const float h = std::max(0.0f, layout::kPlayerFirstArea.y + kTrampolineTop - kBoardTop);
  const float u = R * std::sqrt(kPhysicsGravity / (2.0f * (R + h)));
  return u * kCharacterMass / (kAimDragPixels * kFixedStep);
}

}  // namespace bb::tuning
