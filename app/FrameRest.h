#pragma once
// Whether the window draws this frame. A screen where nothing moves (a menu or a pause, its dialogs
// settled, no input for a while) comes to rest: one last frame with its decoration at rest, then no
// drawing until something changes. A calm screen (reduced motion) and a window whose every frame the
// CPU rasterises show their decoration at rest from the start and stop as soon as a drawn frame has
// settled: one frame per change. The game runs on underneath: resting is a drawing decision only.
#include <cstdint>

namespace bb {

class Engine;

enum class FrameDraw {
  Draw,    // as usual
  AtRest,  // the last frame before resting: decoration in its rest pose
  Skip,    // resting: the shown frame stays
};

struct FrameRestView {
  bool mayRest = false;  // a player at the window (not a recording, the built-in player, a readout)
  bool still = false;    // the game is paused or hidden under a full-screen menu
  bool settled = false;  // the last drawn frame had no dialog still popping in
  bool woke = false;     // input, a resize or a visibility change came this frame
  uint64_t look = 0;     // what the UI shows (uiLook): a change draws at once
  double seconds = 0.0;  // real seconds since the last frame
  bool reducedMotion = false;
  bool costly = false;  // a software rasteriser: each frame's pixels cost the CPU the game runs on
};

class FrameRest {
 public:
  FrameDraw next(const FrameRestView& v);
  bool resting() const { return resting_; }

 private:
  FrameDraw draw(FrameDraw step);  // a frame that draws: the quiet starts over

  double quiet_ = 0.0;
  uint64_t look_ = 0;
  bool resting_ = false;
  bool shownAtRest_ = false;  // the last drawn frame had its decoration at rest
};

// A digest of what the scene's UI shows: which widgets, where, their texts, colours and values, and
// the settings the drawing reads. Equal digests draw the same UI (decoration aside).
uint64_t uiLook(Engine& engine);

}  // namespace bb
