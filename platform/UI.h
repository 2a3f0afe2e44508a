#pragma once
// The data side of UI widgets. Every UI entity carries a UIRect placed against a 1080 x 1920 reference
// screen (pixels, origin bottom left, y up) that is scaled to the window, keeping its aspect and
// centred. A widget is shown while its entity is active in the hierarchy.
#include <string>

#include "platform/Behaviour.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Scene.h"
#include "platform/UiLayout.h"

namespace bb {

class UIRect : public Component {
 public:
  UIRect(Vec2 center, Vec2 size, int layer = 0) : center(center), size(size), layer(layer) {}
  std::string typeName() const override { return "UIRect"; }
  // Presses hit the widget where it is drawn (a dialog popping in is smaller than its layout).
  bool contains(Vec2 screenPx, Vec2 screen) const {
    const UiLayout m = UiLayout::fit(screen);
    const Vec2 c = m.toPixels(placedCenter(screen)), h = shownSize() * m.scale * 0.5f;
    return std::abs(screenPx.x - c.x) <= h.x && std::abs(screenPx.y - c.y) <= h.y;
  }
  // Where the drawing last showed it: its layout scaled by shownScale about shownPivot. The drawing
  // writes these each frame; without one (headless) the layout is what is shown.
  Vec2 shownCenter() const { return shownPivot + (center - shownPivot) * shownScale; }
  Vec2 shownSize() const { return size * shownScale; }
  // Reference units it sits off its layout place on this screen: a widget kept to an edge (its own
  // `edge`, else its nearest ancestor's) moves with that edge where the screen is taller than the
  // reference, so the HUD stays at the top of a tall phone instead of floating down.
  Vec2 edgeShift(Vec2 screen) const {
    int side = edge;
    for (const Entity* p = entity().parent(); side == 0 && p; p = p->parent()) {
      if (const UIRect* r = p->get<UIRect>()) {
        side = r->edge;
      }
    }
    const UiLayout m = UiLayout::fit(screen);
    return side != 0 && m.scale > 0.0f ? Vec2(0.0f, float(side) * m.offset.y / m.scale) : Vec2(0.0f);
  }
  // Where it is drawn and pressed on this screen.
  Vec2 placedCenter(Vec2 screen) const { return shownCenter() + edgeShift(screen); }
  Vec2 center;
  Vec2 size;
  int layer;  // drawing order among siblings; later layers on top
  float shownScale = 1.0f;
  Vec2 shownPivot{0.0f};
  int edge = 0;  // +1 kept to the top edge, -1 to the bottom, 0 centred with the reference
};

// A button bound to a named operation of a behaviour.
class Button : public Component {
 public:
  Button(Behaviour* target, std::string operation) : target(target), operation(std::move(operation)) {}
  std::string typeName() const override { return "Button"; }
  // Runs the bound operation; false when the target is gone or has no such operation.
  bool press() {
    Behaviour* b = target.get();
    return b && b->invoke(operation);
  }
  Ref<Behaviour> target;
  std::string operation;
  Vec4 color{1.0f, 0.75f, 0.1f, 1.0f};
};

// A slider whose single-precision value is clamped to its range, continuous (not rounded).
class Slider : public Component {
 public:
  Slider(float min, float max, Vec4 fill) : min_(min), max_(max), fill(fill) {}
  std::string typeName() const override { return "Slider"; }
  float value() const { return value_; }
  void setValue(float v) { value_ = v < min_ ? min_ : (v > max_ ? max_ : v); }
  float minValue() const { return min_; }
  float maxValue() const { return max_; }

 private:
  float min_, max_;
  float value_ = 0.0f;

 public:
  Vec4 fill;
  bool fromRight = false;  // the fill grows from the right end
  bool ownTrack = true;    // false: it shares a track drawn by its parent (two fills on one bar)
  bool knob = false;       // a round handle at the end of the fill
};

class Text : public Component {
 public:
  explicit Text(std::string text, float size = 64.0f, Vec4 color = Vec4(1.0f))
      : text(std::move(text)), size(size), color(color) {}
  std::string typeName() const override { return "Text"; }
  std::string text;
  float size;  // glyph height in reference pixels
  Vec4 color;
  std::string key;     // the catalogue message `text` was translated from; empty for a number
  float width = 0.0f;  // the widest the drawing may make it, reference pixels (0: no limit)
};

// A label standing over its entity in the world, drawn on the UI facing the screen: a rounded
// badge in `color` with the text in white. `height` is the badge's height in world units at the
// entity, so it shrinks with distance, but its text never below `minPixels` pixels of the screen,
// so a far one still reads on any window.
class WorldLabel : public Component {
 public:
  WorldLabel(std::string text, Vec4 color, Vec3 offset = Vec3(0.0f), float height = 1.0f)
      : text(std::move(text)), color(color), offset(offset), height(height) {}
  std::string typeName() const override { return "WorldLabel"; }
  std::string text;
  Vec4 color;
  Vec3 offset;  // from the entity's position, world axes
  float height;
  float minPixels = 16.0f;
  std::string key;  // the catalogue message `text` was translated from
};

// The entity of the shown button a press at pixel P reaches on a screen of that size (the topmost
// where buttons overlap), or nullptr.
Entity* buttonAt(const Scene& scene, Vec2 p, Vec2 screen);

class Catalogue;
// Translates every Text and WorldLabel of the scene that has a key (inactive ones too) anew.
void translateTexts(Scene& scene, const Catalogue& catalogue);

// A filled (rounded) panel, or an icon drawn from shapes when `icon` names one.
class Panel : public Component {
 public:
  explicit Panel(Vec4 color, std::string icon = "") : color(color), icon(std::move(icon)) {}
  std::string typeName() const override { return "Panel"; }
  Vec4 color;
  std::string icon;
  float corner = 36.0f;
  float popDelay = 0.0f;  // > 0: it pops in this long after it is shown (real seconds), as in a row of stars
};

}  // namespace bb
