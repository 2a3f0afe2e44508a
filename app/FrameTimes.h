#pragma once
// The windowed client's frame-time readout (F3 or --show-fps): the mean and the worst of the last
// second of frames, and the whole run's figures for the summary printed at the end.
#include <cstdint>
#include <string>

namespace bb {

class FrameTimes {
 public:
  static constexpr int kWindow = 60;  // frames the readout averages over

  // One frame's length; a negative or non-finite one (a clock jump) is left out.
  void add(double seconds);
  uint64_t frames() const { return frames_; }
  // Over the last kWindow frames (fewer at the start), in milliseconds; 0 before any.
  double meanMs() const;
  double worstMs() const;
  // Over every frame added.
  double runMeanMs() const { return frames_ ? 1e3 * total_ / double(frames_) : 0.0; }
  double runWorstMs() const { return 1e3 * runWorst_; }
  // "16.7 ms  60 fps  worst 21.3 ms", as the readout shows it.
  std::string label() const;

 private:
  double last_[kWindow] = {};
  int count_ = 0, next_ = 0;
  uint64_t frames_ = 0;
  double total_ = 0.0, runWorst_ = 0.0;
};

}  // namespace bb
