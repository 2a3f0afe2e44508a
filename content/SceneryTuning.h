#pragma once
// The place around the level: the course stands over a pool in an arena, with stands of spectators
// down both sides, running on into the haze, and floodlight masts behind them, so a wide window
// shows a crowd watching the brawl instead of a course floating over open water. Looks only: no
// colliders, outside every flight (a bumper's knock-off comes down in the pool short of the stands)
// and out of a phone's view. None across the far end: its spectators would mix with the enemy's
// crowd on its pad.
#include "content/Layout.h"
#include "platform/Math.h"

namespace bb::tuning {

inline constexpr float kStandFront = 32.0f;           // |x| of the side stands' lowest step
inline constexpr float kStandNearEnd = -50.0f;        // the side stands run along z from here
inline constexpr float kStandFarEnd = 100.0f;         // to here, lost in the haze
inline constexpr float kMastsAt[] = {-40.0f, 35.0f};  // z of the masts on either side
inline constexpr int kStandSteps = 5;
inline constexpr float kStandStepDepth = 2.6f;
inline constexpr float kStandStepRise = 1.9f;
inline constexpr float kStandFirstTop = -7.0f;  // over the pool's water at layout::kFallOutTop
inline constexpr Vec4 kStandConcrete{0.86f, 0.86f, 0.9f, 1.0f};
inline constexpr Vec4 kStandSeats[2] = {{0.2f, 0.36f, 0.72f, 1.0f}, {0.85f, 0.26f, 0.3f, 1.0f}};  // blue, red
inline constexpr float kStandTrim = 0.35f;  // the seat-coloured band along each step's edge

// Spectators: a block in a bright shirt and a head on top per seat, some seats left empty. Blocks,
// not balls: a stand seats hundreds, and a ball costs forty times the triangles. Each is narrower
// than anything a shadow lands on.
inline constexpr float kSeatSpacing = 2.0f;
inline constexpr Vec3 kSpectator{0.75f, 0.9f, 0.6f};
inline constexpr Vec3 kSpectatorHead{0.45f, 0.45f, 0.45f};
inline constexpr Vec4 kSkins[] = {{0.98f, 0.82f, 0.66f, 1.0f}, {0.8f, 0.58f, 0.4f, 1.0f}, {0.5f, 0.34f, 0.22f, 1.0f}};
inline constexpr int kEmptySeatOneIn = 4;
inline constexpr Vec4 kShirts[] = {{1.0f, 0.85f, 0.2f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.3f, 0.8f, 0.4f, 1.0f},
                                   {1.0f, 0.5f, 0.2f, 1.0f},  {0.4f, 0.7f, 1.0f, 1.0f}, {0.95f, 0.4f, 0.7f, 1.0f}};

// Lane ropes floating on the pool between the course and the stands, in bands of two colours.
inline constexpr float kLaneRopes[] = {-24.0f, -16.0f, 16.0f, 24.0f};  // x of each
inline constexpr float kLaneBand = 5.0f;                               // length of one colour
inline constexpr float kLaneRopeWidth = 0.45f;
inline constexpr Vec4 kLaneColours[2] = {{1.0f, 1.0f, 1.0f, 1.0f}, {0.95f, 0.3f, 0.3f, 1.0f}};

// Floodlight masts behind the stands.
inline constexpr float kMastHeight = 22.0f;  // from the water: its lamps in view on a wide window
inline constexpr float kMastRadius = 0.35f;
inline constexpr Vec3 kMastLamps{4.5f, 2.6f, 0.7f};
inline constexpr Vec4 kMastColour{0.55f, 0.58f, 0.66f, 1.0f};
inline constexpr Vec4 kLampColour{1.0f, 0.97f, 0.8f, 1.0f};

}  // namespace bb::tuning
