/*
 * Collects the ground boxes and characters of a frame, then places a shadow for each character
 * that has ground beneath it. Ground and casters may be added in any order between clear() and
 * resolve(), because resolve() does all the matching. It appends to its output without emptying
 * it.
 */
#include "app/GroundShadows.h"

#include <algorithm>
#include <cmath>

#include "content/CharacterTuning.h"

namespace bb {

namespace {

// Static boxes narrower than this are rails and signs, not ground a shadow can fall on.
constexpr float kGroundMinSide = 0.8f;
constexpr float kShadowFadeHeight = 10.0f;  // a character this far above the ground casts no shadow

}  // namespace

void GroundShadows::clear() {
  casters_.clear();
  ground_.clear();
}

bool GroundShadows::isGround(const Mat4& model) {
  const Vec3 up = glm::normalize(Vec3(model[1]));
  const float sx = glm::length(Vec3(model[0])), sz = glm::length(Vec3(model[2]));
  // An up component of 0.95 allows a tilt of about 18 degrees.
  return up.y > 0.95f && std::min(sx, sz) >= kGroundMinSide;
}

void GroundShadows::offerGround(const Mat4& model, bool round) {
  if (!isGround(model)) {
    return;
  }
  Ground g;
  g.round = round;
  g.toLocal = glm::inverse(model);
  g.top = (model * Vec4(0.0f, 0.5f, 0.0f, 1.0f)).y;
  // The bounds start inside out, so the first corner sets both.
  g.lo = Vec2(1e9f);
  g.hi = Vec2(-1e9f);
  for (const float x : {-0.5f, 0.5f}) {
    for (const float z : {-0.5f, 0.5f}) {
      const Vec4 p = model * Vec4(x, 0.5f, z, 1.0f);
      g.lo = glm::min(g.lo, Vec2(p.x, p.z));
      g.hi = glm::max(g.hi, Vec2(p.x, p.z));
    }
  }
  ground_.push_back(g);
}

void GroundShadows::addCaster(const Mat4& m) {
  const Vec3 at(m[3]);
  casters_.push_back({at, at.y - 0.5f * tuning::kCharacterHeight * glm::length(Vec3(m[1])), glm::length(Vec3(m[0]))});
}

void GroundShadows::resolve(std::vector<render::Shadow>& out) const {
  for (const Caster& c : casters_) {
    float best = -1e9f;
    for (const Ground& g : ground_) {
      if (c.position.x < g.lo.x || c.position.x > g.hi.x || c.position.z < g.lo.y || c.position.z > g.hi.y) {
        continue;
      }
      // Tops up to 0.3 above the soles still count: with feet at 2.0, one at 2.2 is accepted and
      // one at 2.4 is not.
      if (g.top > c.feet + 0.3f || g.top <= best) {
        continue;
      }
      const Vec4 local = g.toLocal * Vec4(c.position.x, g.top, c.position.z, 1.0f);
      // The bounds test above is only a quick reject, as a turned box fills less than its bounds.
      // In local space the disc has radius 0.5, hence 0.25 squared.
      if (g.round ? local.x * local.x + local.z * local.z > 0.25f
                  : std::abs(local.x) > 0.5f || std::abs(local.z) > 0.5f) {
        continue;
      }
      best = g.top;
    }
    if (best < -1e8f) {
      continue;
    }
    const float above = std::max(0.0f, c.feet - best);
    const float fade = 1.0f - std::min(1.0f, above / kShadowFadeHeight);
    if (fade <= 0.0f) {
      continue;
    }
    render::Shadow s;
    s.position = Vec3(c.position.x, best, c.position.z);
    // At 5 above the ground the fade is 0.5, so the strength is 0.25 and the radius gains 0.2,
    // before scaling by width.
    s.radius = (tuning::kCharacterRadius * 1.35f + 0.04f * above) * c.width;
    s.strength = 0.5f * fade;
    out.push_back(s);
  }
}

}  // namespace bb
