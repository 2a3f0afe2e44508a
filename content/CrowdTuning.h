#pragma once
// Tuning of the crowd content: where the crowd members stand around the launch character, where the
// doubling clones appear over a 2x board, and the indicator rings. Positions are offsets from the
// level layout (content/Layout.h), so they follow it.
#include <array>

#include "content/Layout.h"
#include "platform/Math.h"

namespace bb::tuning {

// ---- spawn points. The launch character stands at the launch spot; its five crowd members stand on
// the same trampoline in a half ring ahead of it and beside it (never between it and the camera, so a
// press on its screen position reaches it), far enough apart that their bodies do not touch. Offsets
// are for the player, who launches along +z; the enemy's are turned half a turn.
inline constexpr float kCrowdRingRadius = 1.1f;
inline constexpr std::array<Vec3, 5> kCrowdOffsets{{
    {kCrowdRingRadius, 0.0f, 0.0f},
    {0.7071f * kCrowdRingRadius, 0.0f, 0.7071f * kCrowdRingRadius},
    {0.0f, 0.0f, kCrowdRingRadius},
    {-0.7071f * kCrowdRingRadius, 0.0f, 0.7071f * kCrowdRingRadius},
    {-kCrowdRingRadius, 0.0f, 0.0f},
}};
// The enemy's spawn points take this rotation from its first one: facing -z, towards the ring.
inline constexpr Vec3 kEnemySpawnEuler{0.0f, 180.0f, 0.0f};

// ---- 2x positions: a ring of six over each board slot, high enough that the clones clear the flying
// character's head as it meets the board; they then ride on it.
inline constexpr int kTwoXPositions = 6;
inline constexpr float kTwoXRingRadius = 1.0f;
inline constexpr float kTwoXHeight = 3.0f;  // above the slot

// ---- growth at a multiplier gate: the clones stand in a sunflower disc over the board, kGrowthLayer
// to a layer (about 3.5 units across) a little over a character apart, layers stacked kGrowthLayerStep
// apart from the 2x clones' height. A flight never grows past kMaxFlight characters: a ring of a few
// hundred fighters stays smooth and readable.
inline constexpr int kMaxFlight = 120;
inline constexpr float kGrowthSpacing = 0.55f;
inline constexpr int kGrowthLayer = 40;
inline constexpr float kGrowthLayerStep = 1.3f;

// ---- indicator rings ("CircularSimple", "EnemyCircle") flat on the trampoline around the launch spot
inline constexpr float kIndicatorDrop = 0.85f;  // below the launch spot: at the launch character's feet
inline constexpr Vec3 kIndicatorSize{2.9f, 0.04f, 2.9f};
inline constexpr Vec4 kPlayerIndicator{0.45f, 0.78f, 1.0f, 1.0f};
inline constexpr Vec4 kEnemyIndicator{1.0f, 0.6f, 0.4f, 1.0f};

// ---- ackapadestroyer: a fall-out trigger over the player's spawn points, switched on only briefly
inline constexpr Vec3 kAckapaSize{2.0f * kCrowdRingRadius + 1.2f, 2.2f, 2.0f * kCrowdRingRadius + 1.2f};

}  // namespace bb::tuning
