#include "app/LabelLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bb {

namespace {

struct Candidate {
  Vec2 step;  // in the box's own (scaled) width and height
  float scale;
};

// Spots around the wanted one in steps of the box's own size: all of them at full size first,
// then smaller. Nearest first (a box is wider than tall, so a step aside counts more than a step
// up), up before down: a label over its thing still reads as its own.
std::vector<Candidate> makeCandidates() {
  std::vector<Candidate> out;
  for (const float scale : {1.0f, 0.75f, 0.55f}) {
    const size_t from = out.size();
    for (const float dx : {0.0f, 0.55f, -0.55f, 1.1f, -1.1f, 1.65f, -1.65f}) {
      for (const float dy : {0.0f, 1.0f, -1.0f, 2.0f, -2.0f}) {
        out.push_back({Vec2(dx, dy), scale});
      }
    }
    const auto cost = [](const Candidate& c) {
      return 1.6f * std::abs(c.step.x) + std::abs(c.step.y) * (c.step.y < 0.0f ? 1.3f : 1.0f);
    };
    std::stable_sort(out.begin() + std::ptrdiff_t(from), out.end(),
                     [&](const Candidate& a, const Candidate& b) { return cost(a) < cost(b); });
  }
  return out;
}

const std::vector<Candidate>& candidates() {
  static const std::vector<Candidate> kAll = makeCandidates();
  return kAll;
}

}  // namespace

float LabelRect::overlap(const LabelRect& o) const {
  const float w = std::min(max.x, o.max.x) - std::max(min.x, o.min.x);
  const float h = std::min(max.y, o.max.y) - std::max(min.y, o.min.y);
  return w > 0.0f && h > 0.0f ? std::min(w, h) : 0.0f;
}

std::vector<LabelPlace> LabelLayout::place(std::span<const LabelBox> boxes, std::span<const LabelRect> obstacles,
                                           std::optional<LabelRect> bounds, float gap) {
  std::vector<LabelPlace> out(boxes.size());
  std::vector<int> order(boxes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return boxes[a].rank < boxes[b].rank; });
  std::vector<LabelRect> taken(obstacles.begin(), obstacles.end());
  std::unordered_map<uint64_t, int> now;
  // A box wider or taller than the bounds (large text, a long translation) is shrunk to fit them.
  const auto fitOf = [&](const LabelBox& b) {
    if (!bounds || b.size.x <= 0.0f || b.size.y <= 0.0f) {
      return 1.0f;
    }
    const Vec2 room = bounds->max - bounds->min;
    return std::clamp(std::min(room.x / b.size.x, room.y / b.size.y), 0.0f, 1.0f);
  };
  const auto scaleOf = [&](const LabelBox& b, int c) { return candidates()[size_t(c)].scale * fitOf(b); };
  // The candidate's centre, slid inside the bounds.
  const auto centreOf = [&](const LabelBox& b, int c) {
    const Candidate& k = candidates()[size_t(c)];
    const Vec2 size = b.size * scaleOf(b, c);
    Vec2 at = b.centre + k.step * (size + Vec2(gap));
    if (bounds) {
      const Vec2 lo = bounds->min + 0.5f * size, hi = bounds->max - 0.5f * size;
      for (int axis = 0; axis < 2; ++axis) {
        at[axis] = lo[axis] <= hi[axis] ? std::clamp(at[axis], lo[axis], hi[axis]) : 0.5f * (lo[axis] + hi[axis]);
      }
    }
    return at;
  };
  const auto rectOf = [&](const LabelBox& b, int c) {
    return LabelRect::around(centreOf(b, c), b.size * scaleOf(b, c) + Vec2(gap));
  };
  const auto fits = [&](const LabelRect& r) {
    return std::none_of(taken.begin(), taken.end(), [&](const LabelRect& t) { return r.overlap(t) > 0.0f; });
  };
  for (const int i : order) {
    const LabelBox& b = boxes[i];
    int chosen = -1;
    if (auto it = last_.find(b.key); b.key && it != last_.end() && fits(rectOf(b, it->second))) {
      // Back to the wanted spot as soon as it is free, else stay where it was.
      chosen = fits(rectOf(b, 0)) ? 0 : it->second;
    }
    for (int c = 0; chosen < 0 && c < int(candidates().size()); ++c) {
      if (fits(rectOf(b, c))) {
        chosen = c;
      }
    }
    if (chosen < 0) {
      out[i].shown = false;
      continue;
    }
    out[i].scale = scaleOf(b, chosen);
    out[i].offset = centreOf(b, chosen) - b.centre;
    taken.push_back(rectOf(b, chosen));
    if (b.key) {
      now[b.key] = chosen;
    }
  }
  last_ = std::move(now);
  return out;
}

}  // namespace bb
