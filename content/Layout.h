#pragma once
// Where things stand in the level (world units, y up). The level runs along z: the player's launch
// spot and first trampoline at negative z, the player's three board slots beyond it (left at -x), the
// ring around the origin, the enemy's mirrored course at positive z (its left slot at +x, since its
// boards push the other way), fall-out zones below everything. Every subsystem's content places its
// pieces from these numbers so that the flights line up.
#include "platform/Math.h"

namespace bb::layout {

// Ring: floor box centred at the origin, walkable top at y = kRingTop. Wide enough that a long pull
// which carries the flight past the boards still comes down on it, and that a late level's crowds
// of a few hundred find room.
inline constexpr float kRingHalf = 9.5f;
inline constexpr float kRingTop = 1.0f;

// Player side.
// The first trampoline stands on a step above the boards, so that a short pull and a long one both
// come down on them (a drop makes the landing grow about linearly with the drag, not as its square).
// The board slots stand far enough from the ring that a board's push carries a character into it,
// and far enough apart that a pull well to the side still meets the outer boards.
inline constexpr Vec3 kPlayerFirstArea{0.0f, 2.0f, -26.5f};
inline constexpr Vec3 kPlayerLaunchSpot{kPlayerFirstArea.x, kPlayerFirstArea.y + 1.6f,
                                        kPlayerFirstArea.z};  // CharsPosition[0]
inline constexpr float kPlayerSlotZ = -17.5f;
inline constexpr Vec3 kPlayerLeftSlot{-4.75f, 0.0f, kPlayerSlotZ};
inline constexpr Vec3 kPlayerMiddleSlot{0.0f, 0.0f, kPlayerSlotZ};
inline constexpr Vec3 kPlayerRightSlot{4.75f, 0.0f, kPlayerSlotZ};

// Enemy side, mirrored through the ring centre.
inline constexpr Vec3 kEnemyFirstArea{0.0f, 0.0f, 26.5f};
inline constexpr Vec3 kEnemyLaunchSpot{kEnemyFirstArea.x, 1.6f, kEnemyFirstArea.z};
inline constexpr float kEnemySlotZ = 20.0f;
inline constexpr Vec3 kEnemyLeftSlot{4.0f, 0.0f, kEnemySlotZ};
inline constexpr Vec3 kEnemyMiddleSlot{0.0f, 0.0f, kEnemySlotZ};
inline constexpr Vec3 kEnemyRightSlot{-4.0f, 0.0f, kEnemySlotZ};

// Fall-out zone: trigger boxes all round the level, so that whatever falls off or is flung away meets
// one: a slab under everything (the first, whose top is the sea), four walls and a lid. Each is thick
// enough that no body crosses it within one physics step (it would take 5,000 units per second).
inline constexpr float kPlayHalf = 200.0f;     // the playable area reaches this far along x and z
inline constexpr float kFallOutTop = -10.0f;   // the slab's top, under everything
inline constexpr float kPlayCeiling = 150.0f;  // the lid's underside
inline constexpr float kFallOutThickness = 100.0f;

// Play camera: behind the player's launch spot, looking down the course, far enough back that the
// outer boards fit a phone's width at about kCameraFov.
inline constexpr Vec3 kCameraPosition{0.0f, 14.0f, -47.0f};
inline constexpr Vec3 kCameraEuler{24.0f, 0.0f, 0.0f};
inline constexpr float kCameraFov = 52.5f;
// What the play camera keeps in view on any window: the ring with its posts, the player's boards
// and pad, the enemy's pad. The margins leave the bars' strip at the top and the hints' at the bottom
// free; on a 9:16 phone the fit comes out at about kCameraFov.
inline constexpr Vec3 kCameraFrame[] = {
    {-(kRingHalf + 0.3f), 3.2f, -kRingHalf},
    {kRingHalf + 0.3f, 3.2f, -kRingHalf},
    {-(kRingHalf + 0.3f), 3.2f, kRingHalf},
    {kRingHalf + 0.3f, 3.2f, kRingHalf},
    {-6.9f, 0.25f, -23.4f},
    {6.9f, 0.25f, -23.4f},  // the outer boards, all but their ends
    {-6.9f, 0.25f, -11.6f},
    {6.9f, 0.25f, -11.6f},
    {-2.5f, 1.4f, -29.8f},
    {2.5f, 1.4f, -29.8f},
    {0.0f, 0.5f, 29.0f},
};
inline constexpr Vec3 kCameraFrameMargin{0.1f, 0.22f, 0.05f};  // bottom, top, each side
// The shot that follows a flight: the camera goes a sixth of the flyer's way with it and narrows
// its field a little, so the crowd coming down into the ring is seen up close.
inline constexpr float kCameraFollowShare = 0.16f;
inline constexpr float kCameraFollowZoom = 0.88f;

}  // namespace bb::layout
