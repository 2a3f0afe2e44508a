#pragma once
// The UI is laid out against a 1080 x 1920 portrait reference. It is scaled to the screen by
// min(w / 1080, h / 1920) and centred, so it keeps its aspect on any window and never spills off
// screen. Both spaces have their origin at the bottom left with y up, like pointer input. Widget
// hit tests, world labels and drawing all map through this one layout.
#include <algorithm>

#include "platform/Math.h"

namespace bb {

inline constexpr float kUiRefWidth = 1080.0f;
inline constexpr float kUiRefHeight = 1920.0f;

struct UiLayout {
  float scale = 1.0f;
  Vec2 offset{0.0f};  // screen pixels of the reference origin

  static UiLayout fit(float screenWidth, float screenHeight) {
    UiLayout l;
    l.scale = std::max(0.0f, std::min(screenWidth / kUiRefWidth, screenHeight / kUiRefHeight));
    l.offset = 0.5f * (Vec2(screenWidth, screenHeight) - l.scale * Vec2(kUiRefWidth, kUiRefHeight));
    return l;
  }
  static UiLayout fit(Vec2 screen) { return fit(screen.x, screen.y); }
  Vec2 toPixels(Vec2 reference) const { return offset + scale * reference; }
  // Pointer hit tests: screen pixels back to reference units.
  Vec2 toReference(Vec2 pixels) const { return scale > 0.0f ? (pixels - offset) / scale : Vec2(0.0f); }
};

}  // namespace bb
