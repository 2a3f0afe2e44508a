/*
 * Collects busy times until their frame lengths fill a window, then compares the median with the
 * budget and moves at most one step. A pinned scale bypasses all of this, and every decision
 * empties the window.
 */
#include "platform/render/RenderScale.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace bb::render {

RenderScaleChooser::RenderScaleChooser(RenderScalePolicy policy) : policy_(std::move(policy)) {
  assert(!policy_.steps.empty() && policy_.window > 0.0 && "RenderScalePolicy needs steps and a window");
}

void RenderScaleChooser::pin(float scale) {
  pinned_ = true;
  pinnedScale_ = scale;
}

float RenderScaleChooser::scale() const { return pinned_ ? pinnedScale_ : policy_.steps[step_]; }

void RenderScaleChooser::restart() {
  busy_.clear();
  elapsed_ = 0.0;
}

bool RenderScaleChooser::add(double busySeconds, double frameSeconds) {
  if (pinned_ || !std::isfinite(busySeconds) || !std::isfinite(frameSeconds) || busySeconds <= 0.0 ||
      frameSeconds <= 0.0) {
    return false;
  }
  busy_.push_back(busySeconds);
  elapsed_ += frameSeconds;
  if (elapsed_ + 1e-9 < policy_.window) {  // sums of 1/60 s fall just short of whole seconds
    return false;
  }
  // For an even count this is the upper of the two middle values; the reordering does no harm
  // because the window is dropped next.
  const auto mid = busy_.begin() + static_cast<std::ptrdiff_t>(busy_.size() / 2);
  std::nth_element(busy_.begin(), mid, busy_.end());
  const double median = *mid;
  restart();
  const std::size_t before = step_;
  if (median > policy_.budget) {
    step_ = std::min(step_ + 1, policy_.steps.size() - 1);
  } else if (step_ > 0) {
    // From scale 0.5 to 1.0 grow is 2, so a 3 ms median is predicted as 12 ms.
    const double grow = double(policy_.steps[step_ - 1]) / double(policy_.steps[step_]);
    if (median * grow * grow < policy_.room * policy_.budget) {
      --step_;
    }
  }
  return step_ != before;
}

}  // namespace bb::render
