#pragma once
// What a player earns around the levels: the star rule, the look of the stars, and the unlock track.
#include "flow/Progress.h"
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
