#pragma once
// Keyboard and game controller feel: how far and fast the keys and the stick pull a launch back,
// in reference pixels (1080 x 1920), scaled to the window like the UI.
#include "platform/Math.h"

namespace bb::tuning {

inline constexpr float kKeyAimStep = 24.0f;     // one tap of an arrow key
inline constexpr float kKeyAimSpeed = 520.0f;   // per second while a key is held or the stick is full over
inline constexpr float kKeyAimMax = 520.0f;     // the longest pull
inline constexpr float kStickDeadZone = 0.25f;  // of the stick's travel, ignored
inline constexpr float kFocusRingWidth = 10.0f;
// A press this near the launch character grabs it: 48 dp, a thumb's width, on a phone whose
// 1080 pixels span 411 dp.
inline constexpr float kPickSlop = 126.0f;
inline constexpr Vec4 kFocusRingColor{1.0f, 1.0f, 1.0f, 0.95f};

}  // namespace bb::tuning
