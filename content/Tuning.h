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
// The colour-blind-safe pair shown instead when the player asks: a blue and an orange that stay
// apart in lightness and hue under deuteranopia, protanopia and tritanopia alike.
inline constexpr Vec4 kSafeBlue{0.0f, 0.45f, 0.85f, 1.0f};
inline constexpr Vec4 kSafeOrange{0.86f, 0.42f, 0.0f, 1.0f};
inline constexpr Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Vec4 kGreen{0.25f, 0.85f, 0.35f, 1.0f};

// ---- pause button, top left of the play screen (clear of the bars and the level counter)
inline constexpr Vec2 kPauseButtonAt{110.0f, 1790.0f};
inline constexpr Vec2 kPauseButtonSize{140.0f, 140.0f};
// The page's link under the pause panel that saves the run's recording.
inline constexpr Vec2 kSaveRecordingSize{560.0f, 120.0f};
inline constexpr float kSaveRecordingGap = 40.0f;

inline constexpr float kTitleY = 1500.0f;
// Text is drawn no wider than its place: a label across the screen, a caption inside its button.
inline constexpr float kLabelWidth = 1000.0f;
inline constexpr float kTitleWidth = 1040.0f;  // the game's name, edge to edge
inline constexpr float kCaptionPadding = 40.0f;
// A button face lighter than this (relative luminance) takes a dark caption: white on it would fall
// under a 3:1 contrast.
inline constexpr float kLightButtonFace = 0.4f;
// The settings panel: eight rows of a label on the left and its control on the right. A control is
// 110 high (55 pixels on a 540 x 960 window, over the 48 a finger needs) with 30 between rows.
inline constexpr Vec2 kSettingsPanelAt{540.0f, 1010.0f};
inline constexpr Vec2 kSettingsPanelSize{1000.0f, 1500.0f};
inline constexpr float kSettingsTitleY = 1670.0f;
inline constexpr float kSettingsFirstRowY = 1520.0f;
inline constexpr float kSettingsRowStep = 140.0f;
inline constexpr float kSettingsRowHeight = 110.0f;
inline constexpr float kSettingsTextSize = 46.0f;
inline constexpr float kSettingsLabelX = 285.0f;
inline constexpr float kSettingsLabelWidth = 470.0f;
inline constexpr float kSettingsControlX = 790.0f;
inline constexpr float kSettingsControlWidth = 400.0f;
inline constexpr float kSettingsGap = 16.0f;
inline constexpr Vec2 kSettingsCloseAt{540.0f, 360.0f};
inline constexpr Vec2 kSettingsCloseSize{420.0f, 130.0f};
// The pause panel: the title, the settings panel's sound, vibration and volume rows, then Resume and
// Retry, big enough for a thumb and kept apart so a slip lands on neither.
inline constexpr Vec2 kPausePanelAt{540.0f, 920.0f};  // clear of the bars and their marks over it
inline constexpr Vec2 kPausePanelSize{1000.0f, 1240.0f};
inline constexpr Vec2 kPauseActionSize{560.0f, 160.0f};
inline constexpr float kPauseActionGap = 40.0f;
// The drag hint, from the launch character's place on the screen (reference pixels).
inline constexpr Vec2 kDragHandOffset{30.0f, -60.0f};
inline constexpr Vec2 kDragCaptionOffset{0.0f, -350.0f};
// Outlines and shadows of the whole UI, the world's labels too.
inline constexpr Vec4 kUiInk{0.06f, 0.08f, 0.22f, 1.0f};

// ---- health sliders: one tug-of-war bar across the top
inline constexpr Vec2 kBarsAt{540.0f, 1690.0f};
// The card that introduces a new kind: under the bars' side labels, long enough to read twice.
inline constexpr Vec2 kIntroCardAt{540.0f, 1440.0f};
inline constexpr Vec2 kIntroCardSize{860.0f, 170.0f};
inline constexpr float kIntroCardTextSize = 76.0f;
inline constexpr double kIntroCardSeconds = 3.5;
inline constexpr Vec2 kBarsSize{1000.0f, 76.0f};
inline constexpr Vec4 kBarTrack{0.06f, 0.08f, 0.22f, 0.85f};
inline constexpr float kSliderMin = 0.0f;
inline constexpr float kSliderMax = 100.0f;

}  // namespace bb::tuning
