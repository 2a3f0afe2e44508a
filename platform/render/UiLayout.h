#pragma once
// The UI is laid out against a 1080 x 1920 portrait reference. It is scaled to the drawable by
// min(w / 1080, h / 1920) and centred, so it keeps its aspect on any window and never spills off
// screen. Both spaces have their origin at the bottom left with y up, like pointer input.
#include <algorithm>

#include "platform/Math.h"

namespace bb::render {

inline constexpr float kReferenceWidth = 1080.0f;
inline constexpr float kReferenceHeight = 1920.0f;

struct UiLayout {
  float scale = 1.0f;
  Vec2 offset{0.0f};  // drawable pixels of the reference origin

  static UiLayout fit(float drawableWidth, float drawableHeight) {
    UiLayout l;
    l.scale = std::max(0.0f, std::min(drawableWidth / kReferenceWidth, drawableHeight / kReferenceHeight));
    l.offset = 0.5f * (Vec2(drawableWidth, drawableHeight) - l.scale * Vec2(kReferenceWidth, kReferenceHeight));
    return l;
  }
  Vec2 toPixels(Vec2 reference) const { return offset + scale * reference; }
  // Pointer hit tests: drawable pixels back to reference units.
  Vec2 toReference(Vec2 pixels) const { return scale > 0.0f ? (pixels - offset) / scale : Vec2(0.0f); }
};

}  // namespace bb::render
