/*
 * Decides frame by frame whether to draw, and computes the digest that tells whether the UI
 * changed. next() compares the caller's digest with the last one, then either draws at once,
 * counts quiet time towards rest, or skips. All paths that draw because of activity go through
 * draw(), which restarts the quiet time.
 */
#include "app/FrameRest.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "content/RenderTuning.h"
#include "flow/Settings.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/UI.h"

namespace bb {

FrameDraw FrameRest::next(const FrameRestView& v) {
  const bool changed = v.look != look_;
  // Stored before any return, so a change counts once even when another reason already forces a
  // draw.
  look_ = v.look;
  if (!v.mayRest || !v.still) {
    return draw(FrameDraw::Draw);
  }
  if (v.reducedMotion || v.costly) {
    // Nothing moves by itself: once a drawn frame shows every dialog in place, that frame stays.
    if (v.woke || changed || !v.settled || !shownAtRest_) {
      return draw(FrameDraw::AtRest);
    }
    resting_ = true;
    return FrameDraw::Skip;
  }
  if (!v.settled || v.woke || changed) {
    return draw(FrameDraw::Draw);
  }
  if (resting_) {
    return FrameDraw::Skip;
  }
  quiet_ += std::isfinite(v.seconds) && v.seconds > 0.0 ? v.seconds : 0.0;
  // The frame that reaches the limit is still drawn, in its rest pose; skipping starts with the
  // one after.
  shownAtRest_ = quiet_ >= tuning::kRestAfterSeconds;
  resting_ = shownAtRest_;
  return shownAtRest_ ? FrameDraw::AtRest : FrameDraw::Draw;
}

FrameDraw FrameRest::draw(FrameDraw step) {
  quiet_ = 0.0;
  resting_ = false;
  shownAtRest_ = step == FrameDraw::AtRest;
  return step;
}

namespace {

// FNV-1a over raw bytes: a digest for change, not for storage.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t k = 0; k < n; ++k) {
      h = (h ^ b[k]) * 1099511628211ull;
    }
  }
  // Hashes the object's raw bytes, so T must be trivially copyable and free of padding, whose
  // bytes may differ between equal values.
  template <typename T>
  void add(const T& v) {
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    bytes(raw, sizeof(T));
  }
  void add(std::string_view s) {
    // The length goes first so that "ab" then "c" differs from "a" then "bc".
    add(s.size());
    bytes(s.data(), s.size());
  }
};

}  // namespace

uint64_t uiLook(Engine& engine) {
  Digest d;
  d.add(engine.screenSize());
  d.add(engine.paused());
  const PlayerSettings& s = engine.state<PlayerSettings>();
  d.add(s.textScale);
  d.add(s.colourSafe);
  d.add(s.reducedMotion);
  for (UIRect* r : engine.scene().componentsOf<UIRect>()) {
    const Entity& e = r->entity();
    if (!e.activeInHierarchy()) {
      continue;
    }
    d.add(e.serial());
    d.add(r->center);
    d.add(r->size);
    d.add(r->layer);
    if (const Text* t = e.get<Text>()) {
      d.add(std::string_view(t->text));
      d.add(t->color);
      d.add(t->size);
    }
    if (const Panel* p = e.get<Panel>()) {
      d.add(p->color);
      d.add(std::string_view(p->icon));
    }
    if (const Slider* sl = e.get<Slider>()) {
      d.add(sl->value());
    }
  }
  return d.h;
}

}  // namespace bb
