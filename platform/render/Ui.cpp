// Shapes become UiItems in drawable pixels; sizes scale with the layout. Icons are a handful of
// shapes drawn twice: first grown by the outline width in the outline colour, then in the fill
// colour, so the outline surrounds the union of the parts instead of every part on its own.
#include "platform/render/Ui.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bb::render {
namespace {

bool finite(Vec4 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w); }
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
// The kind travels to the shader in extra.x, a float vector, so the enum value goes through int to
// float.
float kind(UiKind k) { return static_cast<float>(static_cast<int>(k)); }

}  // namespace

// Starts a fresh list, and must come before any shape, since each one is converted to pixels with
// layout_ as it is added. A font that is not loaded is stored as null, so the text calls need only
// test the pointer.
void Ui::begin(const UiLayout& layout, const FontAtlas* font) {
  layout_ = layout;
  font_ = font && font->loaded() ? font : nullptr;
  items_.clear();
}

// A bad colour turns white instead of dropping the shape. The clamp also wipes out a negative
// alpha, so a caller that uses one as a marker has to test it before calling this.
Vec4 Ui::color(Vec4 c, const char* what) {
  if (!finite(c)) {
    diag_.report(what, std::string("a UI colour (") + what + ") is not finite; white is used");
    return Vec4(1.0f);
  }
  return glm::clamp(c, Vec4(0.0f), Vec4(1.0f));
}

// The last step of each shape: one whose box, data or shape is not finite is reported and left
// out. Order in items_ is call order, which the layered widgets below rely on.
void Ui::push(const UiItem& item) {
  if (!finite(item.rect) || !finite(item.data) || !finite(item.shape)) {
    diag_.report("ui-geometry", "a UI shape has a position or size that is not finite; it is skipped");
    return;
  }
  items_.push_back(item);
}

// Packs a box for the shader: rect holds centre and half extent of the quad, data the half size of
// the box itself, shape the corner radius, outline width, rotation in radians and softness. A
// negative size counts as its absolute value.
void Ui::rect(const Rect& r, Vec4 fill, const RectStyle& style) {
  UiItem it{};
  const Vec2 size = glm::abs(r.size) * layout_.scale;
  const float grow = len(style.outlineWidth + style.softness) + 1.0f;
  // The radius stops at half the shorter side: a 100 x 40 pixel box asked for radius 50 gets 20
  // and becomes a pill.
  it.shape = Vec4(std::min(len(style.radius), 0.5f * std::min(size.x, size.y)), len(style.outlineWidth),
                  glm::radians(style.rotationDegrees), len(style.softness));
  it.fill = color(fill, "fill");
  // A negative bottom alpha means no gradient. It is tested on the raw style, because color()
  // would clamp it to 0 and the box would fade out instead.
  it.fill2 = style.bottomColor.a < 0.0f ? it.fill : color(style.bottomColor, "gradient");
  it.outline = color(style.outlineColor, "outline");
  it.extra = Vec4(kind(UiKind::Rect), len(style.stroke), 0, 0);
  // The quad covers the box turned by any angle, plus its outline and blur.
  const Vec2 half = 0.5f * size;
  // A turned box gets its half diagonal in both axes: half sizes 30 and 40 give 50 each way before
  // grow is added.
  const Vec2 cover = (style.rotationDegrees != 0.0f ? Vec2(glm::length(half)) : half) + grow;
  it.rect = Vec4(px(r.centre()), cover);
  it.data = Vec4(half, 0, 0);
  push(it);
}

// A square whose corner radius is half its side, so circles share the whole path of rect().
void Ui::circle(Vec2 centre, float radius, Vec4 fill, float outlineWidth, Vec4 outline) {
  RectStyle s;
  s.radius = radius;
  s.outlineWidth = outlineWidth;
  s.outlineColor = outline;
  rect(Rect::centered(centre, Vec2(2.0f * radius)), fill, s);
}

// The quad is the bounding box of both end points, widened by half the thickness, the outline and
// one pixel. Ends at (10, 10) and (30, 10) with r = 4 and no outline give centre (20, 10) and half
// extent (15, 5).
void Ui::segment(Vec2 a, Vec2 b, float thickness, Vec4 c, float outlineWidth, Vec4 outline) {
  UiItem it{};
  const Vec2 pa = px(a), pb = px(b);
  const float r = 0.5f * len(std::abs(thickness));
  const float grow = r + len(outlineWidth) + 1.0f;
  it.rect = Vec4(0.5f * (pa + pb), 0.5f * glm::abs(pb - pa) + grow);
  it.shape = Vec4(r, len(outlineWidth), 0, 0);
  it.fill = it.fill2 = color(c, "segment");
  it.outline = color(outline, "outline");
  it.data = Vec4(pa, pb);
  it.extra = Vec4(kind(UiKind::Segment), 0, 0, 0);
  push(it);
}

void Ui::triangle(Vec2 a, Vec2 b, Vec2 c, Vec4 col, float outlineWidth, Vec4 outline) {
  UiItem it{};
  const Vec2 pa = px(a), pb = px(b), pc = px(c);
  const Vec2 lo = glm::min(pa, glm::min(pb, pc)), hi = glm::max(pa, glm::max(pb, pc));
  const float grow = len(outlineWidth) + 1.0f;
  it.rect = Vec4(0.5f * (lo + hi), 0.5f * (hi - lo) + grow);
  it.shape = Vec4(0, len(outlineWidth), 0, 0);
  it.fill = it.fill2 = color(col, "triangle");
  it.outline = color(outline, "outline");
  it.data = Vec4(pa, pb);
  // Two corners fill data, so the third rides in extra.y and extra.z, behind the kind.
  it.extra = Vec4(kind(UiKind::Triangle), pc, 0);
  push(it);
}

// The radius runs along the middle of the band: radius 20 and thickness 8 cover 16 to 24. The quad
// spans the full circle whatever the angles, so a short arc costs as much area as a ring.
void Ui::arc(Vec2 centre, float radius, float thickness, float fromDegrees, float toDegrees, Vec4 c, float outlineWidth,
             Vec4 outline) {
  UiItem it{};
  const float r = len(std::abs(radius)), t = 0.5f * len(std::abs(thickness));
  it.rect = Vec4(px(centre), Vec2(r + t + len(outlineWidth) + 1.0f));
  it.shape = Vec4(0, len(outlineWidth), 0, 0);
  it.fill = it.fill2 = color(c, "arc");
  it.outline = color(outline, "outline");
  it.data = Vec4(r, t, glm::radians(fromDegrees), glm::radians(toDegrees));
  it.extra = Vec4(kind(UiKind::Arc), 0, 0, 0);
  push(it);
}

// Returns 0 without a font and reports nothing, unlike text(). The width is in the units of size,
// before the layout scale.
float Ui::measureText(std::string_view utf8, float size) const {
  return font_ ? font_->measure(decodeUtf8(utf8), size) : 0.0f;
}

void Ui::text(std::string_view utf8, Vec2 anchor, float size, Vec4 c, const TextStyle& style) {
  if (!font_) {
    diag_.report("no-font", "text was drawn without a loaded font; it is skipped");
    return;
  }
  if (layout_.scale <= 0.0f) {
    return;  // an empty drawable shows nothing
  }
  if (!(std::isfinite(size) && size > 0.0f) || !finite(anchor)) {
    diag_.report("text-size", "a text size or position is not a positive finite number; the text is skipped");
    return;
  }
  const std::u32string cps = decodeUtf8(utf8);
  // One missing glyph is enough for the report; the loop stops there and the whole label is still
  // drawn.
  for (char32_t cp : cps) {
    if (!font_->has(cp)) {
      diag_.report("glyph", "the UI font has no glyph for a character in a label; '?' is drawn");
      break;
    }
  }
  Vec2 origin = anchor;
  const float w = font_->measure(cps, size);
  // The anchor moves by the measured width: a label 80 wide starts 40 left of it when centred and
  // 80 left when right-aligned.
  if (style.h == HAlign::Center) {
    origin.x -= 0.5f * w;
  }
  if (style.h == HAlign::Right) {
    origin.x -= w;
  }
  if (style.v == VAlign::Middle) {
    // Centres on the height of capitals, not on the full line, so descenders hang below the middle
    // without pushing the label up.
    origin.y -= 0.5f * font_->capHeight(size);
  }
  const std::vector<PlacedGlyph> glyphs = font_->layout(cps, size);
  // Screen pixels of distance per unit of the atlas value, for the shader's edge and outline.
  const float perUnit = layout_.scale * (size / font_->bakeSize()) * 255.0f / font_->distanceScale();
  // Adds one item per glyph. It runs once for the shadow and once for the text, over the same laid
  // out glyphs.
  auto emit = [&](Vec2 offset, Vec4 fill, float outlineWidth, Vec4 outline, float softness) {
    for (const PlacedGlyph& g : glyphs) {
      UiItem it{};
      const Vec2 lo = px(origin + offset + g.min), hi = px(origin + offset + g.max);
      it.rect = Vec4(0.5f * (lo + hi), 0.5f * (hi - lo));
      it.shape = Vec4(0, len(outlineWidth), 0, len(softness));
      it.fill = it.fill2 = fill;
      it.outline = outline;
      it.data = g.uv;
      it.extra = Vec4(kind(UiKind::Glyph), perUnit, 0, 0);
      push(it);
    }
  };
  TextStyle st = style;
  // Past the distance field's range the outline would show the glyph boxes; keep a margin for
  // the edge's anti-aliasing and the shadow's blur.
  const float widest = font_->maxOutline(size) - 1.5f / std::max(layout_.scale, 1e-3f);
  // The margin is 1.5 pixels turned into layout units: at scale 0.5 it is 3, so a font limit of 5
  // leaves 2. Small text can bring widest below zero, hence the floor of 0.
  if (st.outlineWidth > widest) {
    diag_.report("text-outline", "a text outline is wider than the font's distance field allows; it is narrowed");
    st.outlineWidth = std::max(0.0f, widest);
  }
  const Vec4 fill = color(c, "text");
  const Vec4 outline = color(st.outlineColor, "outline");
  // The shadow goes in first so that the text covers it. Its outline has the shadow's own colour,
  // which makes it the silhouette of the outlined text, and its softness comes to 1.5 pixels at
  // ordinary scales.
  if (st.shadowColor.a > 0.0f) {
    const Vec4 sc = color(st.shadowColor, "shadow");
    emit(st.shadowOffset, sc, st.outlineWidth, sc, 1.5f / std::max(layout_.scale, 1e-3f));
  }
  emit(Vec2(0.0f), fill, st.outlineWidth, outline, 0.0f);
}

void Ui::slider(const Rect& r, float value, Vec4 fillColor, const SliderStyle& style) {
  if (!std::isfinite(value)) {
    diag_.report("slider", "a slider value is not a number; 0 is shown");
    value = 0.0f;
  }
  value = std::clamp(value, 0.0f, 100.0f);
  const float radius = 0.5f * std::min(r.size.x, r.size.y);
  if (style.track) {
    RectStyle track;
    track.radius = radius;
    track.outlineWidth = style.outlineWidth;
    track.outlineColor = style.outlineColor;
    rect(r, style.trackColor, track);
  }
  const float inset = style.outlineWidth + style.padding;
  const Vec2 inner = r.size - 2.0f * Vec2(inset);
  // A bar too small for its outline and padding ends here with the track alone, without the knob
  // too.
  if (inner.x <= 0.0f || inner.y <= 0.0f) {
    return;
  }
  const float w = inner.x * value / 100.0f;
  if (w > 0.0f) {
    // The fill is kept at least as long as it is high, so its round ends hold their shape. In an
    // inner area of 200 x 20, value 5 gives w = 10 but fw = 20; value 0 draws no fill.
    const float fw = std::max(w, std::min(inner.y, inner.x));
    const float x0 = style.fromRight ? r.min.x + r.size.x - inset - fw : r.min.x + inset;
    RectStyle fill;
    fill.radius = 0.5f * inner.y;
    fill.bottomColor = Vec4(Vec3(fillColor) * 0.72f, fillColor.a);
    rect(Rect{Vec2(x0, r.min.y + inset), Vec2(fw, inner.y)}, fillColor, fill);
    // A light stripe along the top reads as a glossy tube.
    RectStyle gloss;
    gloss.radius = 0.25f * inner.y;
    // The stripe stops a quarter of the inner height short of each end: a fill 100 long and 20
    // high gets one 90 long, starting 5 in.
    const float gw = fw - inner.y * 0.5f;
    if (gw > 0.0f) {
      rect(Rect{Vec2(x0 + 0.25f * inner.y, r.min.y + inset + inner.y * 0.55f), Vec2(gw, inner.y * 0.25f)},
           Vec4(1, 1, 1, 0.35f), gloss);
    }
  }
  if (style.knob) {
    // The knob follows w, not the lengthened fw, so it still moves at low values where the fill no
    // longer shrinks.
    circle(Vec2(style.fromRight ? r.min.x + r.size.x - inset - w : r.min.x + inset + w, r.centre().y),
           0.5f * r.size.y + 4.0f, Vec4(1.0f), style.outlineWidth, style.outlineColor);
  }
}

// Parts are given as fractions of size around c, with y upwards, and P maps them to layout units.
// A new part must go through box, seg or arcs, or add g itself, to get its outline.
void Ui::icon(Icon icon, Vec2 c, float size, Vec4 col, Vec4 outline) {
  // An icon popping in from nothing has no shape yet: its parts' math divides by the size.
  if (!(size >= 1.0f)) {
    // The negated comparison brings NaN here as well.
    return;
  }
  const float s = size;
  auto P = [&](float x, float y) { return c + s * Vec2(x, y); };
  // Size 100 gives an outline of 6; below size 50 it stays at 3.
  const float o = std::max(3.0f, 0.06f * s);  // outline width
  for (int pass = 0; pass < 2; ++pass) {
    const bool back = pass == 0;
    const float g = back ? o : 0.0f;  // how much this pass grows every part
    const Vec4 k = back ? outline : col;
    auto box = [&](float x, float y, float w, float h, float radius, float stroke = 0.0f) {
      RectStyle st;
      st.radius = radius * s + g;
      // Stroke 0 marks a solid box and has to stay 0 in the back pass, or the growth would turn it
      // into a frame.
      st.stroke = stroke > 0.0f ? stroke * s + 2.0f * g : 0.0f;
      rect(Rect::centered(P(x, y), s * Vec2(w, h) + 2.0f * g), k, st);
    };
    auto seg = [&](float x0, float y0, float x1, float y1, float t) {
      segment(P(x0, y0), P(x1, y1), t * s + 2 * g, k);
    };
    auto arcs = [&](float x, float y, float radius, float t, float a0, float a1) {
      arc(P(x, y), radius * s, t * s + 2 * g, a0, a1, k);
    };
    switch (icon) {
      case Icon::SpeakerOn:
      case Icon::SpeakerOff: {
        box(-0.27f, 0.0f, 0.2f, 0.3f, 0.04f);
        // The cone, with its outline grown by hand since triangles have no radius.
        const float tg = g / s;
        // tg is g divided by the size because P multiplies by it again; in the fill pass it is 0
        // and the cone has its plain shape.
        triangle(P(-0.3f - tg, 0.0f), P(0.06f + tg, 0.36f + 1.6f * tg), P(0.06f + tg, -0.36f - 1.6f * tg), k);
        if (icon == Icon::SpeakerOn) {
          arcs(0.04f, 0.0f, 0.2f, 0.075f, -50.0f, 50.0f);
          arcs(0.04f, 0.0f, 0.36f, 0.075f, -50.0f, 50.0f);
        } else {
          seg(0.17f, -0.15f, 0.42f, 0.15f, 0.085f);
          seg(0.17f, 0.15f, 0.42f, -0.15f, 0.085f);
        }
        break;
      }
      case Icon::VibrationOn:
      case Icon::VibrationOff: {
        box(0.0f, 0.0f, 0.36f, 0.62f, 0.08f, 0.075f);
        box(0.0f, -0.2f, 0.08f, 0.04f, 0.02f);
        if (icon == Icon::VibrationOn) {
          for (const float side : {-1.0f, 1.0f}) {
            seg(side * 0.3f, -0.16f, side * 0.3f, 0.16f, 0.06f);
            seg(side * 0.41f, -0.09f, side * 0.41f, 0.09f, 0.06f);
          }
        } else {
          seg(-0.38f, -0.38f, 0.38f, 0.38f, 0.085f);
        }
        break;
      }
      case Icon::Gear: {
        // Eight square teeth round a ring; the hole lets the button show through.
        for (int i = 0; i < 8; ++i) {
          // The half step puts teeth at 22.5, 67.5 and so on. The same angle turns each box, so
          // its 0.17 side points outwards.
          const float a = 45.0f * static_cast<float>(i) + 22.5f;
          const Vec2 d(std::cos(glm::radians(a)), std::sin(glm::radians(a)));
          RectStyle st;
          st.radius = 0.03f * s + g;
          st.rotationDegrees = a;
          rect(Rect::centered(P(0.33f * d.x, 0.33f * d.y), s * Vec2(0.17f, 0.15f) + 2.0f * g), k, st);
        }
        // The band reaches from 0.125 to 0.315 of the size and the teeth start at 0.245, so they
        // overlap without a gap. The back pass narrows the hole but leaves it open: at size 100
        // from 12.5 to 6.5.
        arcs(0.0f, 0.0f, 0.22f, 0.19f, 0.0f, 360.0f);
        break;
      }
      case Icon::Star: {
        // Five points round a pentagon; the back pass is the same star grown by the outline.
        const float outer = 0.5f + 1.7f * g / s, inner = 0.21f + g / s;
        for (int i = 0; i < 5; ++i) {
          auto at = [&](float deg, float radius) {
            return P(radius * std::cos(glm::radians(deg)), radius * std::sin(glm::radians(deg)));
          };
          // The first tip points straight up, at 90 degrees, with its inner corners at 54 and 126;
          // the next tip follows 72 degrees on.
          const float a = 90.0f + 72.0f * float(i);
          // Each piece grown a little about its middle, so no seam shows where two meet.
          auto piece = [&](Vec2 p0, Vec2 p1, Vec2 p2) {
            const Vec2 m = (p0 + p1 + p2) / 3.0f;
            // Pushes a corner 2.5 layout units away from the middle, a fixed amount whatever the
            // icon's size. The corner must not coincide with m, as normalize would divide by zero.
            auto out = [&](Vec2 v) { return v + glm::normalize(v - m) * 2.5f; };
            triangle(out(p0), out(p1), out(p2), k);
          };
          piece(at(a, outer), at(a - 36.0f, inner), at(a + 36.0f, inner));
          // Fills the slice between the centre and the base of the tip just drawn; five of these
          // make the inner pentagon.
          piece(c, at(a + 36.0f, inner), at(a - 36.0f, inner));
        }
        break;
      }
      case Icon::Lock: {
        arcs(0.0f, 0.06f, 0.17f, 0.08f, 0.0f, 180.0f);  // shackle
        // The legs carry the arc's ends down to -0.04, while the body's top edge is at 0.01, so
        // they run into it and leave no gap.
        seg(-0.17f, 0.06f, -0.17f, -0.04f, 0.08f);
        seg(0.17f, 0.06f, 0.17f, -0.04f, 0.08f);
        box(0.0f, -0.17f, 0.5f, 0.36f, 0.06f);  // body
        break;
      }
      case Icon::Hand: {
        arcs(-0.02f, 0.36f, 0.17f, 0.035f, 25.0f, 155.0f);
        seg(-0.02f, 0.0f, -0.02f, 0.34f, 0.15f);    // pointing finger
        seg(-0.16f, -0.14f, -0.27f, 0.02f, 0.13f);  // thumb
        box(0.06f, -0.2f, 0.38f, 0.36f, 0.12f);     // palm
        for (int i = 0; i < 3; ++i) {
          const float x = 0.1f + 0.085f * static_cast<float>(i);
          // The fingers are 0.085 apart but 0.11 thick, so they merge into one fist, each top 0.03
          // lower than the one before.
          seg(x, -0.05f, x, 0.06f - 0.03f * static_cast<float>(i), 0.11f);  // folded fingers
        }
        break;
      }
    }
  }
}

// Layers go in from back to front: shadow, lip, face, gloss, label. Only the face fills r; the lip
// reaches 10 units below it and the shadow 14 plus its blur, so leave room under a button.
void Ui::button(const Rect& r, std::string_view label, Vec4 col, float labelSize) {
  const float radius = 0.32f * std::min(r.size.x, r.size.y);
  RectStyle shadow;
  shadow.radius = radius;
  shadow.softness = 10.0f;
  rect(Rect{r.min + Vec2(0, -14), r.size}, Vec4(0.02f, 0.05f, 0.2f, 0.35f), shadow);
  RectStyle base;
  base.radius = radius;
  rect(Rect{r.min + Vec2(0, -10), r.size}, Vec4(Vec3(col) * 0.55f, 1.0f), base);  // the button's lip
  RectStyle face;
  face.radius = radius;
  face.outlineWidth = 5.0f;
  face.outlineColor = Vec4(Vec3(col) * 0.45f, 1.0f);
  face.bottomColor = Vec4(Vec3(col) * 0.82f, col.a);
  // Mixing in 18% white lightens the top while bottomColor darkens the foot: a channel of 0.5 runs
  // from 0.59 to 0.41. The mix raises the alpha too when col is translucent.
  rect(r, glm::mix(col, Vec4(1.0f), 0.18f), face);
  RectStyle gloss;
  gloss.radius = radius * 0.6f;
  rect(Rect{r.min + Vec2(radius * 0.6f, r.size.y * 0.58f), Vec2(r.size.x - radius * 1.2f, r.size.y * 0.24f)},
       Vec4(1, 1, 1, 0.22f), gloss);
  if (!label.empty()) {
    // Without a size the label takes half the button's height: 80 high gives text of 40 with an
    // outline of 2.8.
    const float size = labelSize > 0.0f ? labelSize : 0.5f * r.size.y;
    TextStyle t;
    t.outlineWidth = 0.07f * size;
    t.outlineColor = Vec4(Vec3(col) * 0.35f, 1.0f);
    t.shadowOffset = Vec2(0, -0.06f * size);
    t.shadowColor = Vec4(0.0f, 0.0f, 0.1f, 0.35f);
    text(label, r.centre(), size, Vec4(1.0f), t);
  }
}

}  // namespace bb::render
