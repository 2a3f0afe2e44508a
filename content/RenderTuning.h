#pragma once
// How the window keeps its frame rate on a CPU rasteriser: the scene scales it steps through and
// when it steps (platform/render/RenderScale.h), and what the player may pin instead.

namespace bb::tuning {

// How long a new window waits for the window manager to tell its frame (it comes within a few
// frames of the window's showing); a start without a window manager never waits.
inline constexpr int kWindowFrameWaitMs = 300;

inline constexpr float kRenderScaleSteps[] = {1.0f, 0.85f, 0.7f};
inline constexpr double kFrameBudget = 1.0 / 60.0;  // seconds of drawing and swapping a frame may take
inline constexpr double kRenderScaleWindow = 2.0;   // seconds of frames behind each step
inline constexpr double kRenderScaleRoom = 0.8;     // a step up must leave a fifth of the budget free
inline constexpr float kMinRenderScale = 0.5f;      // the lowest --render-scale and RenderScale pin
// The smallest remembered window taken back: a third of the 540x960 default, where the buttons
// and the bar still read and take a press. A smaller one saved is replaced by the fitted window.
inline constexpr int kMinWindowWidth = 180;
inline constexpr int kMinWindowHeight = 320;

// A still screen (a menu, a pause) stops drawing after this many quiet seconds: long enough that a
// player reading the menu still sees it move, short enough to spare a phone's battery; a screen
// with reduced motion, or drawn by a software rasteriser (where each frame costs the CPU tens of
// milliseconds), rests at once.
inline constexpr double kRestAfterSeconds = 2.5;

// What the page's start leaves for later (the font's glyphs past the first screen's, the sounds) is done this
// many seconds a frame: far under a long task (50 ms) even on a phone four times slower than a laptop.
inline constexpr double kStartWorkSecondsPerFrame = 0.004;

}  // namespace bb::tuning
