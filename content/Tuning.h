#pragma once
// Every tuning number of the game's content in one place. Numbers a behaviour has the same in every
// level and for both sides (a fighter's speed, a board's push) stay with that behaviour.
#include "platform/Math.h"

namespace bb::tuning {

// ---- screen and UI (reference 1080 x 1920, origin bottom left)
inline constexpr float kSplashTitleY = 1100.0f;
// The title stands alone long enough to be read, and the level's first load hides behind it.
inline constexpr double kSplashScreenSeconds = 3.2;
// The tap hint on PLAY, from the moment the level opens.
inline constexpr double kTutorialHintSeconds = 1.18;
// After PLAY the level counter waits until the title has flown off, so the two never overlap.
inline constexpr double kLevelCountDelay = 1.0;
inline constexpr Vec4 kButtonYellow{1.0f, 0.78f, 0.12f, 1.0f};
inline constexpr Vec4 kPanelDark{0.08f, 0.1f, 0.22f, 1.0f};  // opaque: nothing reads through a panel
// The two sides' colours, on the bars, the characters, the ring's posts, the death spheres and the
// crowds' count badges alike: the player's blue and the enemy's red.
inline constexpr Vec4 kBlue{0.16f, 0.45f, 1.0f, 1.0f};
inline constexpr Vec4 kRed{0.95f, 0.2f, 0.2f, 1.0f};
inline constexpr Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Vec4 kGreen{0.25f, 0.85f, 0.35f, 1.0f};

// ---- pause button, top left of the play screen (clear of the bars and the level counter)
inline constexpr Vec2 kPauseButtonAt{110.0f, 1790.0f};
inline constexpr Vec2 kPauseButtonSize{140.0f, 140.0f};

inline constexpr float kTitleY = 1500.0f;
// The drag hint, from the launch character's place on the screen (reference pixels).
inline constexpr Vec2 kDragHandOffset{30.0f, -60.0f};
inline constexpr Vec2 kDragCaptionOffset{0.0f, -350.0f};
// Outlines and shadows of the whole UI, the world's labels too.
inline constexpr Vec4 kUiInk{0.06f, 0.08f, 0.22f, 1.0f};

// ---- health sliders: one tug-of-war bar across the top
inline constexpr Vec2 kBarsAt{540.0f, 1690.0f};
inline constexpr Vec2 kBarsSize{1000.0f, 76.0f};
inline constexpr Vec4 kBarTrack{0.06f, 0.08f, 0.22f, 0.85f};
inline constexpr float kSliderMin = 0.0f;
inline constexpr float kSliderMax = 100.0f;

}  // namespace bb::tuning
