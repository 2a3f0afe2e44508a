#pragma once
// Picks the scene scale (Renderer::setSceneScale) by itself from the measured frame times, for a
// renderer that rasterises on the CPU: one step down when the frames stay over their budget, one
// step up when the frame predicted at the next step still leaves room. The time a frame takes
// (its busy part: drawing and swapping, not the wait before the next) is judged over windows of a
// few seconds by their median, so a single stall (a level loading) moves nothing.
//
// The prediction takes the whole frame as growing with the pixels drawn (the square of the scale),
// an upper bound, which keeps a step up from undoing the step down before it.
#include <cstddef>
#include <span>
#include <vector>

namespace bb::render {

struct RenderScalePolicy {
  std::vector<float> steps;  // scales from the sharpest down; the chooser starts at the first
  double budget = 0.0;       // seconds a frame may take
  double window = 0.0;       // seconds of frames behind each decision
  double room = 0.0;         // steps up when the predicted frame is under room * budget
};

class RenderScaleChooser {
 public:
  explicit RenderScaleChooser(RenderScalePolicy policy);
  // Holds one scale for good (the player's choice); the frames then change nothing.
  void pin(float scale);
  bool pinned() const { return pinned_; }
  float scale() const;
  // One frame: its busy seconds and its length from the previous frame's start. True when the
  // scale changed with it. Frames not finite or not positive are left out.
  bool add(double busySeconds, double frameSeconds);
  // Starts the next window afresh (after a pause, whose frames say nothing of the drawing).
  void restart();

 private:
  RenderScalePolicy policy_;
  std::size_t step_ = 0;
  bool pinned_ = false;
  float pinnedScale_ = 1.0f;
  std::vector<double> busy_;  // this window's busy times
  double elapsed_ = 0.0;      // this window's length so far
};

}  // namespace bb::render
