// Ribbon: at each point the tangent is the average of the neighbouring segments, and the side
// vector is cross(tangent, to camera), normalised and scaled by half the width. Where the line
// points straight at the camera the cross product vanishes; the previous side vector is reused.
// Dots walk the polyline carrying the distance left over from one segment into the next.
#include "platform/render/Lines.h"

#include <cmath>

namespace bb::render {
namespace {

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The points with non-finite and repeated entries dropped.
std::vector<Vec3> cleaned(std::span<const Vec3> points, Diagnostics* diag) {
  std::vector<Vec3> out;
  out.reserve(points.size());
  for (const Vec3& p : points) {
    if (!finite(p)) {
      if (diag) {
        diag->report("line-point", "a line point is not finite; it is skipped");
      }
      continue;
    }
    if (out.empty() || glm::distance(out.back(), p) > 1e-6f) {
      out.push_back(p);
    }
  }
  return out;
}

}  // namespace

LineStyle sanitized(const LineStyle& style, Diagnostics* diag) {
  LineStyle s = style;
  const LineStyle defaults;
  if (!(std::isfinite(s.width) && s.width > 0.0f)) {
    if (diag) {
      diag->report("line-width", "a line width is not a positive number; 0.15 m is used");
    }
    s.width = defaults.width;
  }
  if (!(std::isfinite(s.spacing) && s.spacing > 0.0f)) {
    if (diag) {
      diag->report("line-spacing", "a dotted line spacing is not a positive number; 0.35 m is used");
    }
    s.spacing = defaults.spacing;
  }
  return s;
}

void buildRibbon(std::span<const Vec3> points, const LineStyle& style, Vec3 cameraPosition,
                 std::vector<RibbonVertex>& out, Diagnostics* diag) {
  const LineStyle s = sanitized(style, diag);
  const std::vector<Vec3> p = cleaned(points, diag);
  if (p.size() < 2) {
    return;
  }
  const float half = 0.5f * s.width;
  std::vector<Vec3> side(p.size());
  Vec3 last(0, 1, 0);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Vec3 a = p[i == 0 ? 0 : i - 1];
    const Vec3 b = p[i + 1 < p.size() ? i + 1 : i];
    const Vec3 tangent = glm::normalize(b - a);
    const Vec3 c = glm::cross(tangent, cameraPosition - p[i]);
    const float len = glm::length(c);
    if (len > 1e-6f) {
      last = c / len;
    }
    side[i] = last * half;
  }
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    const RibbonVertex a0{p[i] - side[i], -1.0f, s.color}, a1{p[i] + side[i], 1.0f, s.color};
    const RibbonVertex b0{p[i + 1] - side[i + 1], -1.0f, s.color}, b1{p[i + 1] + side[i + 1], 1.0f, s.color};
    out.insert(out.end(), {a0, b0, b1, a0, b1, a1});
  }
}

void buildDots(std::span<const Vec3> points, const LineStyle& style, std::vector<Vec3>& out, Diagnostics* diag) {
  const LineStyle s = sanitized(style, diag);
  const std::vector<Vec3> p = cleaned(points, diag);
  if (p.empty()) {
    return;
  }
  out.push_back(p[0]);
  float carried = 0.0f;  // distance walked since the last dot
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    const Vec3 d = p[i + 1] - p[i];
    const float len = glm::length(d);
    float t = s.spacing - carried;
    while (t <= len + 1e-5f) {
      out.push_back(p[i] + d * (std::min(t, len) / len));
      t += s.spacing;
    }
    carried = len - (t - s.spacing);
  }
}

}  // namespace bb::render
