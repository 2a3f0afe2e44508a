#pragma once
// The UI pass: the client calls these in painter's order each frame, in reference units (see
// platform/UiLayout.h). Each call records one or a few items in drawable pixels; the renderer draws the
// whole list in one instanced call whose fragment shader evaluates each item's signed distance
// (rounded box, capsule segment, triangle, arc, or a glyph of the font atlas), which gives
// anti-aliased edges, outlines and soft shadows at any scale.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/UiLayout.h"
#include "platform/render/Diagnostics.h"
#include "platform/render/Font.h"

namespace bb::render {

struct Rect {
  Vec2 min{0.0f};  // bottom left
  Vec2 size{0.0f};
  static Rect centered(Vec2 centre, Vec2 size) { return {centre - 0.5f * size, size}; }
  Vec2 centre() const { return min + 0.5f * size; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
};

struct RectStyle {
  float radius = 0.0f;  // corner radius, clamped to half the shorter side
  float outlineWidth = 0.0f;
  Vec4 outlineColor{0.08f, 0.1f, 0.2f, 1.0f};
  Vec4 bottomColor{-1.0f};  // alpha < 0: flat fill; else a vertical gradient from fill to this
  float softness = 0.0f;    // blur of the edge, for drop shadows
  float rotationDegrees = 0.0f;
  float stroke = 0.0f;  // > 0: only a ring this wide along the edge (a hollow frame)
};

enum class HAlign : std::uint8_t { Left, Center, Right };
enum class VAlign : std::uint8_t { Baseline, Middle };  // Middle centres capital letters on the anchor

struct TextStyle {
  HAlign h = HAlign::Center;
  VAlign v = VAlign::Middle;
  float outlineWidth = 0.0f;
  Vec4 outlineColor{0.08f, 0.1f, 0.2f, 1.0f};
  Vec2 shadowOffset{0.0f};
  Vec4 shadowColor{0.0f};  // alpha 0: no shadow
};

struct SliderStyle {
  Vec4 trackColor{0.12f, 0.14f, 0.25f, 0.85f};
  Vec4 outlineColor{1.0f, 1.0f, 1.0f, 1.0f};
  float outlineWidth = 6.0f;
  float padding = 6.0f;    // between the track edge and the fill
  bool knob = false;       // a round handle at the end of the fill
  bool fromRight = false;  // the fill grows from the right end
  bool track = true;       // false: only the fill, over a track drawn before
};

enum class Icon : std::uint8_t { SpeakerOn, SpeakerOff, VibrationOn, VibrationOff, Hand, Gear, Star, Lock };

// One UI primitive as the shader reads it (seven vec4 attributes per instance).
struct UiItem {
  Vec4 rect;     // centre x, y, half width, half height of the covered quad, drawable pixels
  Vec4 shape;    // corner radius, outline width, rotation (radians), softness
  Vec4 fill;     // straight RGBA; the top colour of a gradient
  Vec4 fill2;    // bottom colour
  Vec4 outline;  // straight RGBA
  Vec4 data;     // segment: a, b; triangle: a, b; arc: radius, thickness, from, to; glyph: uv
  Vec4 extra;    // x kind; triangle: c in y, z; glyph: y distance per atlas unit; rect: y stroke
};

enum class UiKind : int { Rect = 0, Segment = 1, Triangle = 2, Arc = 3, Glyph = 4 };

class Ui {
 public:
  // Starts a frame's list. `font` may be null: text is then skipped and reported.
  void begin(const UiLayout& layout, const FontAtlas* font);

  void rect(const Rect& r, Vec4 fill, const RectStyle& style = {});
  void circle(Vec2 centre, float radius, Vec4 fill, float outlineWidth = 0.0f, Vec4 outline = Vec4(0, 0, 0, 1));
  void segment(Vec2 a, Vec2 b, float thickness, Vec4 color, float outlineWidth = 0.0f, Vec4 outline = Vec4(0, 0, 0, 1));
  void triangle(Vec2 a, Vec2 b, Vec2 c, Vec4 color, float outlineWidth = 0.0f, Vec4 outline = Vec4(0, 0, 0, 1));
  // Angles in degrees, counter-clockwise from +x.
  void arc(Vec2 centre, float radius, float thickness, float fromDegrees, float toDegrees, Vec4 color,
           float outlineWidth = 0.0f, Vec4 outline = Vec4(0, 0, 0, 1));
  // `size` is the line height in reference units; the anchor is placed per the style's alignment.
  void text(std::string_view utf8, Vec2 anchor, float size, Vec4 color, const TextStyle& style = {});
  float measureText(std::string_view utf8, float size) const;

  // A track and a fill for a value from 0 to 100 (clamped; not a number reads 0).
  void slider(const Rect& r, float value, Vec4 fillColor, const SliderStyle& style = {});
  // A symbol drawn from shapes in `color`, with an outline around the whole symbol.
  void icon(Icon icon, Vec2 centre, float size, Vec4 color, Vec4 outline = Vec4(0.08f, 0.1f, 0.2f, 1.0f));
  // A rounded, lit button with a drop shadow and a centred label.
  void button(const Rect& r, std::string_view label, Vec4 color, float labelSize = 0.0f);

  std::span<const UiItem> items() const { return items_; }
  const UiLayout& layout() const { return layout_; }
  Diagnostics& diagnostics() { return diag_; }

 private:
  Vec2 px(Vec2 reference) const { return layout_.toPixels(reference); }
  float len(float reference) const { return reference * layout_.scale; }
  Vec4 color(Vec4 c, const char* what);
  void push(const UiItem& item);

  UiLayout layout_;
  const FontAtlas* font_ = nullptr;
  std::vector<UiItem> items_;
  Diagnostics diag_;
};

}  // namespace bb::render
