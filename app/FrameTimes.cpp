/*
 * Keeps the latest frame lengths in a ring buffer for the readout, and running totals for the
 * whole run.
 */
#include "app/FrameTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bb {

void FrameTimes::add(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0) {
    return;
  }
  last_[next_] = seconds;
  // Wraps from 59 to 0, so once the window is full each new frame replaces the oldest.
  next_ = (next_ + 1) % kWindow;
  count_ = std::min(count_ + 1, kWindow);
  ++frames_;
  total_ += seconds;
  runWorst_ = std::max(runWorst_, seconds);
}

double FrameTimes::meanMs() const {
  if (count_ == 0) {
    return 0.0;
  }
  double sum = 0.0;
  for (int k = 0; k < count_; ++k) {
    sum += last_[k];
  }
  return 1e3 * sum / double(count_);
}

double FrameTimes::worstMs() const {
  double worst = 0.0;
  for (int k = 0; k < count_; ++k) {
    worst = std::max(worst, last_[k]);
  }
  return 1e3 * worst;
}

std::string FrameTimes::label() const {
  const double mean = meanMs();
  char buf[64];
  // A mean of 20 ms shows as 50 fps; a zero mean shows 0 instead of dividing by it.
  std::snprintf(buf, sizeof buf, "%.1f ms  %.0f fps  worst %.1f ms", mean, mean > 0.0 ? 1e3 / mean : 0.0, worstMs());
  return buf;
}

}  // namespace bb
