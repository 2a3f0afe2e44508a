#include "app/UiDraw.h"

#include <algorithm>
#include <cmath>

#include "app/Pose.h"
#include "content/Looks.h"
#include "content/Tuning.h"
#include "flow/Settings.h"
#include "platform/RunState.h"
#include "platform/Scene.h"
#include "platform/UI.h"

namespace bb {

namespace {

using render::Rect;
using render::RectStyle;
using render::TextStyle;

constexpr Vec4 kInk = tuning::kUiInk;
constexpr float kModalShare = 0.15f;  // a plain panel covering this much of the screen is a dialog
constexpr float kPopSeconds = 0.3f;
constexpr float kDimSeconds = 0.2f;  // a dialog's dimming fades in over this

// A dialog's scale over its first moments: grows past full size and settles back.
float popScale(float age) {
  if (age >= kPopSeconds) {
    return 1.0f;
  }
  // x runs from -1 to 0. At age 0 the bracket below is 0 and the scale 0.55; it peaks near 1.05 at
  // about 0.17 s and reaches 1 at 0.3 s. A negative age counts as 0.
  const float x = std::max(0.0f, age) / kPopSeconds - 1.0f;
  constexpr float c = 1.9f;  // overshoot
  return 0.55f + 0.45f * (1.0f + (c + 1.0f) * x * x * x + c * x * x);
}

// At the player's text size, but never wider than its place: a long line shrinks to fit instead of
// running over its neighbours.
void drawText(render::Ui& ui, const Text& t, Vec2 at, float scale, float textScale, Vec4 colour) {
  if (t.text.empty()) {
    return;
  }
  const float size = scale * fittedTextSize(t, textScale, [&](float s) { return ui.measureText(t.text, s); });
  TextStyle st;
  // Light text takes the ink outline and a shadow; dark text (on a light face) stands as it is,
  // where an outline of its own colour would fill the gaps between its letters.
  if (glm::dot(Vec3(colour), Vec3(0.299f, 0.587f, 0.114f)) > 0.35f) {
    st.outlineWidth = 0.1f * size;
    st.outlineColor = kInk;
    st.shadowOffset = Vec2(0.0f, -0.08f * size);
    st.shadowColor = Vec4(0.0f, 0.0f, 0.1f, 0.4f * t.color.a);
  }
  ui.text(t.text, at, size, colour, st);
}

void drawPanel(render::Ui& ui, const Panel& panel, const Rect& r, bool colourSafe) {
  struct {
    Vec4 color;
    float corner;
  } p{looks::shownColour(panel.color, colourSafe), panel.corner};
  const float radius = std::min(p.corner, 0.5f * std::min(r.size.x, r.size.y));
  RectStyle shadow;
  shadow.radius = radius;
  shadow.softness = 22.0f;
  ui.rect(Rect{r.min + Vec2(0.0f, -14.0f), r.size}, Vec4(0.0f, 0.02f, 0.12f, 0.3f * p.color.a), shadow);
  RectStyle face;
  face.radius = radius;
  face.outlineWidth = std::min(8.0f, 0.06f * std::min(r.size.x, r.size.y));
  face.outlineColor = Vec4(glm::mix(Vec3(p.color), Vec3(1.0f), 0.45f), std::min(1.0f, p.color.a + 0.1f));
  face.bottomColor = Vec4(Vec3(p.color) * 0.7f, p.color.a);
  ui.rect(r, glm::mix(p.color, Vec4(1.0f, 1.0f, 1.0f, p.color.a), 0.08f), face);
}

// A full-screen sky: a gradient, slow sun rays and drifting clouds.
void drawSky(render::Ui& ui, const Panel& p, const Rect& r, float t) {
  RectStyle grad;
  grad.bottomColor = Vec4(glm::mix(Vec3(p.color), Vec3(0.55f, 0.85f, 1.0f), 0.75f), 1.0f);
  ui.rect(r, Vec4(Vec3(p.color) * 0.8f, 1.0f), grad);
  const Vec2 sun = r.min + r.size * Vec2(0.5f, 0.58f);
  // The diagonal is longer than the way from the sun to the farthest corner, so the rays run past
  // the edges.
  const float reach = glm::length(r.size);
  for (int k = 0; k < 12; ++k) {
    // Twelve rays 30 degrees apart, 12 wide, turning 4 degrees a second: the pattern repeats every
    // 7.5 s.
    const float a = glm::radians(30.0f * float(k) + 4.0f * t), h = glm::radians(6.0f);
    ui.triangle(sun, sun + reach * Vec2(std::cos(a - h), std::sin(a - h)),
                sun + reach * Vec2(std::cos(a + h), std::sin(a + h)), Vec4(1.0f, 1.0f, 1.0f, 0.06f));
  }
  struct Cloud {
    float x, y, scale, speed;
  };
  static constexpr Cloud kClouds[] = {{0.1f, 0.86f, 1.0f, 18.0f},
                                      {0.7f, 0.78f, 0.8f, 26.0f},
                                      {0.35f, 0.3f, 1.2f, 14.0f},
                                      {0.9f, 0.18f, 0.9f, 22.0f},
                                      {0.55f, 0.93f, 0.6f, 30.0f}};
  for (const Cloud& c : kClouds) {
    const float span = r.size.x + 500.0f;
    // The track starts 250 units left of the screen and ends 250 right of it. The widest cloud
    // reaches about 155 from its centre, so the jump back happens out of sight. On a 1000-unit
    // screen the first cloud starts at -100 and returns after 1500 / 18, about 83 s.
    const float x = r.min.x - 250.0f + std::fmod(c.x * span + c.speed * t, span);
    const Vec2 at(x, r.min.y + c.y * r.size.y);
    const float s = 70.0f * c.scale;
    // Opaque puffs, so their overlaps do not show; a bluish belly under them gives them volume.
    RectStyle puff;
    puff.softness = 2.0f;
    constexpr Vec3 kParts[] = {Vec3(-1.1f, -0.2f, 0.75f), Vec3(0.0f, 0.15f, 1.0f), Vec3(1.1f, -0.15f, 0.8f),
                               Vec3(0.4f, -0.35f, 0.7f)};
    // The bellies of the whole cloud go down before its white puffs; drawn part by part, a later
    // belly would cover a white puff already there.
    for (int pass = 0; pass < 2; ++pass) {
      const Vec2 drop = pass == 0 ? Vec2(0.0f, -0.18f * s) : Vec2(0.0f);
      const Vec4 colour = pass == 0 ? Vec4(0.78f, 0.88f, 1.0f, 1.0f) : Vec4(1.0f);
      for (const Vec3 part : kParts) {
        // Half the side of the square below, which makes it a circle.
        puff.radius = s * part.z;
        ui.rect(Rect::centered(at + drop + s * Vec2(part.x, part.y), Vec2(2.0f * s * part.z)), colour, puff);
      }
    }
  }
}

// `r` grown to cover the whole drawable where it covers the whole reference screen.
Rect wholeScreen(const render::Ui& ui, const Rect& r) {
  if (r.size.x < kUiRefWidth || r.size.y < kUiRefHeight) {
    return r;
  }
  const UiLayout& l = ui.layout();
  const float scale = std::max(l.scale, 1e-6f);
  const Vec2 lo = -l.offset / scale, hi = lo + (Vec2(kUiRefWidth, kUiRefHeight) * scale + 2.0f * l.offset) / scale;
  return Rect{glm::min(lo, r.min), glm::max(hi, r.min + r.size) - glm::min(lo, r.min)};
}

// The tutorial hint: a finger presses, drags back and lets go, over and over.
// At rest the finger holds still, pressed where the drag starts.
void drawHand(render::Ui& ui, const Panel& p, const Rect& r, float t, bool atRest) {
  const float cycle = 1.8f, u = atRest ? 0.13f : fract(t / cycle);
  const float size = std::min(r.size.x, r.size.y);
  const float drag = smooth(0.15f, 0.7f, u), press = smooth(0.0f, 0.12f, u), lift = smooth(0.85f, 1.0f, u);
  const Vec2 start = r.centre() + Vec2(0.0f, 0.25f * size);
  const Vec2 at = start + Vec2(0.0f, -1.1f * size * drag) + Vec2(0.0f, 40.0f * lift);
  const float alpha = press * (1.0f - lift);
  // Where the finger went down, and the pull so far.
  ui.arc(start, 0.22f * size * (1.2f - 0.2f * press), 10.0f, 0.0f, 360.0f, Vec4(1.0f, 1.0f, 1.0f, 0.6f * alpha));
  for (float d = 40.0f; d < glm::length(at - start) - 30.0f; d += 42.0f) {
    ui.circle(start + Vec2(0.0f, -d), 8.0f, Vec4(1.0f, 1.0f, 1.0f, 0.7f * alpha), 3.0f,
              Vec4(kInk.x, kInk.y, kInk.z, 0.5f * alpha));
  }
  const float scale = 1.0f - 0.08f * press + 0.08f * lift;
  // The icon's fingertip sits 0.45 of its size above its centre: put the tip on the drag.
  ui.icon(render::Icon::Hand, at + Vec2(0.02f, -0.45f) * (size * scale), size * scale,
          Vec4(Vec3(p.color), p.color.a * alpha), Vec4(Vec3(kInk), alpha));
}

// The start screen's hint: a finger taps the button under it, with a ring where it lands.
// At rest the finger hovers over the button, its ring gone.
void drawTap(render::Ui& ui, const Panel& p, const Rect& r, float t, bool atRest) {
  const float cycle = 1.2f, u = atRest ? 0.9f : fract(t / cycle);
  const float size = std::min(r.size.x, r.size.y);
  const float press = bump(0.0f, 0.25f, 0.5f, u);
  const Vec2 tip = r.centre() + Vec2(-0.2f, 0.45f) * size;
  const float ring = smooth(0.2f, 0.8f, u);
  ui.arc(tip, 0.1f * size + 0.3f * size * ring, 8.0f, 0.0f, 360.0f, Vec4(1.0f, 1.0f, 1.0f, 0.8f * (1.0f - ring)));
  const Vec2 at = r.centre() + Vec2(0.0f, 0.12f * size * (1.0f - press));
  ui.icon(render::Icon::Hand, at + Vec2(0.02f, -0.45f) * size + Vec2(-0.2f, 0.45f) * size,
          size * (1.0f - 0.06f * press), p.color, kInk);
}

}  // namespace

// Buttons stay bright whatever colour they are given: a dark one is lifted towards the UI's blue.
Vec4 buttonFace(Vec4 c) {
  constexpr Vec3 kBright{0.2f, 0.48f, 0.95f};  // white captions keep 3:1 on it
  const float luma = glm::dot(Vec3(c), Vec3(0.299f, 0.587f, 0.114f));
  if (luma >= 0.35f) {
    return Vec4(Vec3(c), 1.0f);
  }
  return Vec4(glm::mix(Vec3(c), kBright, 0.85f + 0.15f * std::clamp((0.35f - luma) / 0.35f, 0.0f, 1.0f)), 1.0f);
}

std::vector<Entity*> uiDrawOrder(const Scene& scene) {
  struct Item {
    Entity* e;
    int layer;
  };
  std::vector<Item> items;
  for (UIRect* r : scene.componentsOf<UIRect>()) {
    // A child never sorts below its parent, whatever its own layer says.
    int layer = r->layer;
    // Looks at the whole chain of ancestors and passes over those without a UIRect. A child on
    // layer 1 inside a panel on layer 5 sorts as 5.
    for (Entity* p = r->entity().parent(); p; p = p->parent()) {
      if (const UIRect* pr = p->get<UIRect>()) {
        layer = std::max(layer, pr->layer);
      }
    }
    items.push_back({&r->entity(), layer});
  }
  // Must stay stable: a child raised to its parent's layer ties with it, and ties keep the order
  // componentsOf gave.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.layer < b.layer; });
  std::vector<Entity*> out;
  out.reserve(items.size());
  for (const Item& it : items) {
    out.push_back(it.e);
  }
  return out;
}

float fittedTextSize(const Text& t, float textScale, const std::function<float(float)>& wideAt) {
  const float size = t.size * textScale;
  if (t.width > 0.0f && size > 0.0f) {
    const float wide = wideAt(size);
    if (wide > t.width) {
      return size * t.width / wide;
    }
  }
  return size;
}

// The share is of the reference screen's area: half its width by a third of its height (0.167)
// counts, by a quarter (0.125) does not. A panel as wide or as tall as the screen is taken for a
// backdrop, and buttons and panels with an icon never count.
bool isModalPanel(const Entity& e) {
  const Panel* p = e.get<Panel>();
  const UIRect* r = e.get<UIRect>();
  return p && r && p->icon.empty() && !e.get<Button>() &&
         r->size.x * r->size.y >= kModalShare * kUiRefWidth * kUiRefHeight && r->size.x < kUiRefWidth &&
         r->size.y < kUiRefHeight;
}

void UiDraw::draw(Engine& engine, render::Ui& ui, double clock) {
  Scene& scene = sceneOf(engine);
  const double now = clock;
  const float t = float(now);  // the sky and the hints move on the real clock too
  ++frame_;
  settled_ = true;
  covered_ = false;
  const PointerState pointer = pointerOf(engine);
  Entity* pressed = pointer.held ? buttonAt(scene, pointer.position, screenSizeOf(engine)) : nullptr;
  const PlayerSettings& settings = stateOf<PlayerSettings>(engine);
  const bool colourSafe = settings.colourSafe;
  const float textScale = float(settings.textScale) / 100.0f;
  // Seconds since an entity was (last) shown, on the real clock.
  auto shownFor = [&](const Entity& x) {
    PanelMemory& m = panels_[x.serial()];
    if (m.seen == 0 || m.seen + 1 < frame_) {
      m.since = now;  // newly shown (or shown again)
    }
    m.seen = frame_;
    return float(now - m.since);
  };
  for (Entity* entity : uiDrawOrder(scene)) {
    Entity& e = *entity;
    UIRect* rect = e.get<UIRect>();
    // A big panel over the game is a dialog: it dims what is behind it and pops in with its
    // contents, scaled about its centre.
    Vec2 popCentre(0.0f);
    float pop = 1.0f;
    for (Entity* a = &e; a; a = a->parent()) {
      if (!isModalPanel(*a)) {
        continue;
      }
      const float age = shownFor(*a);
      settled_ = settled_ && age >= std::max(kPopSeconds, kDimSeconds);
      if (a == &e) {
        ui.rect(Rect{Vec2(-2000.0f), Vec2(6000.0f)}, Vec4(0.01f, 0.02f, 0.08f, 0.45f * smooth(0.0f, kDimSeconds, age)));
      }
      pop = settings.reducedMotion ? 1.0f : popScale(age);  // a calm screen: dialogs just appear
      popCentre = a->get<UIRect>()->center;
      break;
    }
    // What is drawn is what takes a press.
    rect->shownScale = pop;
    rect->shownPivot = popCentre;
    // A panel that pops in after its dialog (a row of stars) waits its delay, then pops on its own.
    float ownPop = 1.0f;
    if (const Panel* p = e.get<Panel>(); p && p->popDelay > 0.0f) {
      const float age = shownFor(e) - p->popDelay;
      settled_ = settled_ && age >= kPopSeconds;
      if (age < 0.0f) {
        continue;
      }
      ownPop = (popScale(age) - popScale(0.0f)) / (1.0f - popScale(0.0f));  // from nothing, overshooting
    }
    const bool down = pressed && (&e == pressed || e.parent() == pressed);
    const Vec2 sink(0.0f, down ? -8.0f : 0.0f);
    const Vec2 centre = popCentre + (rect->center - popCentre) * pop + sink + rect->edgeShift(screenSizeOf(engine));
    const Rect r = Rect::centered(centre, rect->size * pop * ownPop);
    const Panel* panel = e.get<Panel>();
    if (const Button* b = e.get<Button>()) {
      const Vec4 face = buttonFace(b->color);
      ui.button(r, "", down ? Vec4(Vec3(face) * 0.85f, face.a) : face);
      if (panel && !panel->icon.empty()) {
        const looks::PanelArt art = looks::panelArt(panel->icon);
        if (art.hasIcon) {
          ui.icon(art.icon, r.centre(), 0.62f * std::min(r.size.x, r.size.y), Vec4(1.0f), kInk);
        } else {
          ui.diagnostics().report("icon", "a panel names an icon the client does not draw; it is left out");
        }
      }
    } else if (panel) {
      const looks::PanelArt art = looks::panelArt(panel->icon);
      switch (art.kind) {
        case looks::PanelArt::Kind::Plain:
          drawPanel(ui, *panel, r, colourSafe);
          break;
        case looks::PanelArt::Kind::Sky:
          // The sky fills the whole window, whatever its shape, not only the reference screen.
          drawSky(ui, *panel, wholeScreen(ui, r), settings.reducedMotion ? 0.0f : t);  // still clouds on a calm screen
          covered_ = covered_ || (r.size.x >= kUiRefWidth && r.size.y >= kUiRefHeight);  // opaque, over the window
          break;
        case looks::PanelArt::Kind::DragHint:
          drawHand(ui, *panel, r, t, atRest_);
          break;
        case looks::PanelArt::Kind::TapHint:
          drawTap(ui, *panel, r, t, atRest_);
          break;
        case looks::PanelArt::Kind::Icon:
          ui.icon(art.icon, r.centre(), std::min(r.size.x, r.size.y), panel->color, kInk);
          break;
        case looks::PanelArt::Kind::Unknown:
          ui.diagnostics().report("icon", "a panel names an icon the client does not draw; it is left out");
          break;
      }
    }
    if (const Slider* s = e.get<Slider>()) {
      const float span = s->maxValue() - s->minValue();
      const float pct = span > 0.0f ? 100.0f * (s->value() - s->minValue()) / span : 0.0f;
      render::SliderStyle st;
      st.trackColor = Vec4(kInk.x, kInk.y, kInk.z, 0.75f);
      st.outlineWidth = 7.0f;
      st.fromRight = s->fromRight;
      st.track = s->ownTrack;
      st.knob = s->knob;
      ui.slider(r, pct, looks::shownColour(s->fill, colourSafe), st);
    }
    if (const Text* text = e.get<Text>()) {
      drawText(ui, *text, centre, pop, textScale, looks::shownColour(text->color, colourSafe));
    }
  }
  std::erase_if(panels_, [&](const auto& kv) { return kv.second.seen != frame_; });
}

}  // namespace bb
