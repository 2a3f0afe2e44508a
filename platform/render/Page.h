#pragma once
// What the game tells the web page it runs in: a level in play (the page holds a screen wake lock
// meanwhile), a haptic tap (the Vibration API), and the sound it mixes (the page plays it through an
// AudioWorklet). On the desktop there is no page: every call is a no-op and `audioOpen` is false.
#include <cstdint>

namespace bb::render::page {

// Called every frame; the page hears of a change only.
void levelPlaying(bool playing);
void vibrate(int milliseconds);

// Sound: the page's worklet plays mono float samples at `sampleRate` that the game pushes each
// frame; `audioQueued` tells how many pushed samples it has not played yet.
bool audioOpen(int sampleRate);
int audioQueued();
void audioPush(const float* samples, int count);

}  // namespace bb::render::page
