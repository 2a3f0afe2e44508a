#pragma once
// What the game tells the web page it runs in: a level in play (the page holds a screen wake lock
// meanwhile), a haptic tap (the Vibration API), and the sound it mixes (the page plays it through an
// AudioWorklet). On the desktop there is no page: every call is a no-op and `audioOpen` is false.
#include <cstdint>
#include <string>

namespace bb::render::page {

#ifdef __EMSCRIPTEN__
inline constexpr bool kOnPage = true;
#else
inline constexpr bool kOnPage = false;
#endif

// Called every frame; the page hears of a change only.
void levelPlaying(bool playing);
void vibrate(int milliseconds);

// The pause panel's link that saves the run's recording, `file` (empty: none): shown over `where`
// (fractions of the canvas, top left 0,0; x, y, width, height) with `label`, or hidden. Called every
// frame; the page hears of a change only. The link is the page's own element, so pressing it is no
// press in the game and the recording plays back the same on the desktop.
void offerRecording(bool shown, const float (&where)[4], const std::string& label, const std::string& file);

// The GPU's own name behind the browser's "WebKit WebGL" (a CPU rasteriser shows here), or empty
// where the browser does not tell it.
std::string glRenderer();

// Sound: the page's worklet plays mono float samples at `sampleRate` that the game pushes each
// frame; `audioQueued` tells how many pushed samples it has not played yet.
bool audioOpen(int sampleRate);
int audioQueued();
void audioPush(const float* samples, int count);

}  // namespace bb::render::page
