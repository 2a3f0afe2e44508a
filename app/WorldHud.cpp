// Each item is projected through the scene's camera onto the UI's reference screen. Sizes follow the
// perspective (a far board's badge is smaller) down to a floor that still reads on a phone.
#include "app/WorldHud.h"

#include <algorithm>
#include <cmath>

#include "app/Pose.h"
#include "content/BoardKinds.h"
#include "content/Looks.h"
#include "content/Tuning.h"
#include "flow/Settings.h"
#include "platform/Camera.h"
#include "platform/Catalogue.h"
#include "platform/Locale.h"
#include "platform/RigidBody.h"
#include "platform/RunState.h"
#include "platform/Scene.h"
#include "platform/UI.h"
#include "ring/BossHealth.h"
#include "ring/RingScript.h"

namespace bb {

namespace {

constexpr float kFloaterSeconds = 1.3f;
constexpr float kFloaterRise = 170.0f;      // reference units over its life
constexpr float kFloaterMinPixels = 28.0f;  // of the screen, before the pop
constexpr float kBumpSeconds = 0.45f;
constexpr float kBadgeAbove = 1.25f;      // world units over the leader's centre, times its scale
constexpr float kBadgeHeight = 0.75f;     // world units
constexpr float kBadgeMinPixels = 16.0f;  // of the screen: a far crowd's count still reads
constexpr Vec4 kInk = tuning::kUiInk;
constexpr float kDialogShare = 0.15f;  // a widget covering this much of the screen is a dialog or a holder
constexpr uint64_t kFloaterKey = uint64_t(1) << 63;
constexpr float kEdgeMargin = 16.0f;  // reference units between a label and the window's edge

// Who keeps its place when labels crowd: the player's own effects and counts, then the boards'
// badges, then the enemy's; nearer before farther within each.
enum class Tier : std::uint8_t { PlayerEffect, PlayerCount, Sign, EnemyCount, EnemyEffect };
int rankOf(Tier tier, float perUnit) {
  const float far = std::clamp(1000.0f / std::max(perUnit, 1e-3f), 0.0f, 99999.0f);
  return int(tier) * 100000 + int(far);
}

// A badge's rounded box around its text of the given width.
Vec2 pillSize(float size, float textWidth) {
  return Vec2(std::max(textWidth + 0.8f * size, 1.3f * size), 1.35f * size);
}
constexpr float kTallyHeight = 1.1f;      // world units
constexpr float kTallyMinPixels = 22.0f;  // of the screen: the ring's count reads on a phone
// Reference units: about its size in the play view and a little over, so the end shot's close-up of
// the ring does not blow the count up across the bottom of the screen.
constexpr float kTallyMaxHeight = 72.0f;
constexpr float kTallyGap = 0.35f;    // between its halves, times its text height
constexpr float kMeterAbove = 1.15f;  // world units over a boss's centre, times its scale
constexpr float kMeterHeight = 0.6f;  // world units

// What a pill shows: a badge's side before its count, a sign's text.
std::string shownText(const HudItem& it) {
  return it.kind == HudItem::Kind::Badge && !it.sub.empty() ? it.sub + " " + it.text : it.text;
}

void pill(render::Ui& ui, Vec2 at, const std::string& text, float size, Vec4 color, float alpha) {
  if (text.empty() || size <= 0.0f || alpha <= 0.0f) {
    return;
  }
  const Vec2 box = pillSize(size, ui.measureText(text, size));
  render::RectStyle shadow;
  shadow.radius = 0.5f * box.y;
  shadow.softness = 0.2f * size;
  ui.rect(render::Rect::centered(at + Vec2(0.0f, -0.12f * size), box), Vec4(0.0f, 0.02f, 0.12f, 0.35f * alpha), shadow);
  render::RectStyle face;
  face.radius = 0.5f * box.y;
  face.outlineWidth = std::max(2.0f, 0.1f * size);
  face.outlineColor = Vec4(1.0f, 1.0f, 1.0f, alpha);
  face.bottomColor = Vec4(Vec3(color) * 0.75f, alpha);
  ui.rect(render::Rect::centered(at, box), Vec4(Vec3(color), alpha), face);
  render::TextStyle st;
  st.outlineWidth = 0.09f * size;
  st.outlineColor = Vec4(Vec3(kInk), alpha);
  ui.text(text, at, size, Vec4(1.0f, 1.0f, 1.0f, alpha), st);
}

// Big bold text with a thick outline and no box: the floating labels.
void shout(render::Ui& ui, Vec2 at, const std::string& text, float size, Vec4 color, float alpha) {
  if (text.empty() || size <= 0.0f || alpha <= 0.0f) {
    return;
  }
  render::TextStyle st;
  st.outlineWidth = 0.12f * size;
  st.outlineColor = Vec4(Vec3(kInk), alpha);
  st.shadowOffset = Vec2(0.0f, -0.08f * size);
  st.shadowColor = Vec4(0.0f, 0.0f, 0.1f, 0.45f * alpha);
  ui.text(text, at, size, Vec4(glm::mix(Vec3(color), Vec3(1.0f), 0.55f), alpha), st);
}

// The ring's two counts side by side: the player's half left of the anchor, the enemy's right.
float tallyHalf(float size, float width) { return pillSize(size, width).x; }
Vec2 tallySize(const HudItem& it, const TextMeasure& measure) {
  return Vec2(tallyHalf(it.size, measure(it.text, it.size)) + tallyHalf(it.size, measure(it.sub, it.size)) +
                  kTallyGap * it.size,
              pillSize(it.size, 0.0f).y);
}

// A boss's health: a short bar, the label over it.
void meter(render::Ui& ui, const HudItem& it) {
  const Vec2 box(5.0f * it.size, it.size);
  render::SliderStyle st;
  st.outlineWidth = std::max(2.0f, 0.12f * it.size);
  st.padding = std::max(2.0f, 0.12f * it.size);
  ui.slider(render::Rect::centered(it.at, box), 100.0f * it.fill, Vec4(Vec3(it.color), it.alpha), st);
  shout(ui, it.at + Vec2(0.0f, 1.05f * it.size), it.text, 0.9f * it.size, it.color, it.alpha);
}

}  // namespace

bool WorldHud::floaterText(Floater& f, std::string_view language) {
  const EffectEvent& e = f.event;
  const BoardKind* kind = boardKindTagged(e.kind);
  if (!kind) {
    return false;
  }
  f.colour = kind->shoutColour;
  switch (e.effect) {
    case Effect::None:
      return false;
    case Effect::Doubled:
    case Effect::Multiplied:
      // A gate says how many it added under its own name.
      f.text = kind->shout;
      f.sub = std::string(looks::kAddedPrefix) + formatNumber(e.added, language);
      break;
    case Effect::ShieldBroken:
      f.text = kind->spentShout;
      break;
    default:
      f.text = kind->shout;
      break;
  }
  return !f.text.empty();
}

bool worldToReference(const Engine& engine, Vec3 world, Vec2& at, float& perUnit) {
  const Camera* cam = sceneOf(engine).first<Camera>();
  if (!cam) {
    return false;
  }
  const Vec2 screen = screenSizeOf(engine);
  Vec2 px;
  if (!cam->worldToScreen(world, screen, px)) {
    return false;
  }
  const CameraView view = cam->lens(screen);
  const float depth = glm::dot(world - view.position, view.forward());
  if (depth <= cam->nearPlane) {
    return false;
  }
  const UiLayout m = UiLayout::fit(screen);
  if (m.scale <= 0.0f) {
    return false;
  }
  at = (px - m.offset) / m.scale;
  const float pixelsPerUnit = screen.y / (2.0f * std::tan(glm::radians(view.fovYDegrees) * 0.5f) * depth);
  perUnit = pixelsPerUnit / m.scale;
  return true;
}

void WorldHud::update(Engine& engine, float dt) {
  dt = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
  watch_.observe(sceneOf(engine));
  for (Floater& f : floaters_) {
    f.age += dt;
  }
  std::erase_if(floaters_, [](const Floater& f) { return f.age >= kFloaterSeconds; });
  const EffectLog& log = stateOf<EffectLog>(engine);
  if (!cursor_) {
    cursor_ = log.end();  // a fresh look starts from now
  }
  for (EffectEvent& e : log.since(*cursor_)) {
    if (Floater f{std::move(e), 0.0f, 0, "", ""}; floaterText(f, stateOf<Translation>(engine).code)) {
      f.id = ++floatersMade_;
      floaters_.push_back(std::move(f));
    }
  }
  std::unordered_map<uint64_t, Bump> bumps;
  for (const Crowd& c : watch_.crowds()) {
    Bump b;
    auto it = bumps_.find(c.leader->serial());
    if (it != bumps_.end()) {
      b = it->second;
      b.age += dt;
      if (c.count > b.count) {
        b = Bump{0.0f, c.count - b.count > 1 ? 1.0f : 0.35f, c.count};
      }
    }
    b.count = c.count;
    bumps[c.leader->serial()] = b;
  }
  bumps_ = std::move(bumps);
}

std::vector<HudItem> WorldHud::items(const Engine& engine) const {
  std::vector<HudItem> out;
  // The run's language, made on first use like any engine state.
  const Translation& tr = stateOf<Translation>(const_cast<Engine&>(engine));
  const PlayerSettings& settings = stateOf<PlayerSettings>(const_cast<Engine&>(engine));
  const bool colourSafe = settings.colourSafe;
  const bool calm = settings.reducedMotion;                    // counts and shouts change size without a bounce
  const float textScale = float(settings.textScale) / 100.0f;  // the layout makes room for bigger labels
  Vec2 at;
  float perUnit = 0.0f;
  const float pixel = 1.0f / std::max(1e-3f, UiLayout::fit(screenSizeOf(engine)).scale);  // in reference units
  for (const WorldLabel* l : sceneOf(engine).componentsOf<WorldLabel>()) {
    if (!worldToReference(engine, l->entity().position() + l->offset, at, perUnit)) {
      continue;
    }
    HudItem& it =
        out.emplace_back(HudItem{HudItem::Kind::Sign, l->text, "", at,
                                 textScale * std::max(l->minPixels * pixel, l->height * perUnit / 1.35f), l->color});
    it.rank = rankOf(Tier::Sign, perUnit);
    it.key = l->entity().serial();
  }
  for (const Crowd& c : watch_.crowds()) {
    const Entity& e = *c.leader;
    const float scale = e.localScale().y;
    if (!worldToReference(engine, e.position() + Vec3(0.0f, kBadgeAbove * scale, 0.0f), at, perUnit)) {
      continue;
    }
    float size = textScale * std::max(kBadgeMinPixels * pixel, kBadgeHeight * perUnit);
    auto it = bumps_.find(e.serial());
    if (it != bumps_.end() && it->second.age < kBumpSeconds && !calm) {
      const float k = it->second.age / kBumpSeconds;
      size *= 1.0f + 0.7f * it->second.strength * std::sin(3.14159265f * k) * (1.0f - k);
    }
    // Faint while the leader is held, so the arc it starts reads through it.
    // The side in words beside the count, so the badge reads without its colour.
    const std::string side(tr.tr(c.player ? N_("YOU") : N_("CPU")));
    HudItem& badge = out.emplace_back(
        HudItem{HudItem::Kind::Badge, formatNumber(c.count, tr.code), side, at + Vec2(0.0f, 0.6f * size), size,
                looks::shownColour(c.player ? looks::kPlayerBadge : looks::kEnemyBadge, colourSafe),
                pointerOf(engine).target == &e ? 0.3f : 1.0f});
    badge.rank = rankOf(c.player ? Tier::PlayerCount : Tier::EnemyCount, perUnit);
    badge.key = e.serial();
    badge.own = c.player;
  }
  if (const RingScript* ring = sceneOf(engine).first<RingScript>()) {
    // Who holds the ring, counted and in words, on its near apron under the fight. A crowd still
    // riding its leader carries the fighter's tag too, but fights only once the ring has let it go.
    int fighters[2] = {0, 0};
    for (const Entity* e : sceneOf(engine).entities()) {
      if (e->destroyPending() || !e->activeInHierarchy() || e->parent()) {
        continue;
      }
      if (e->tag() == "PlayerFighter") {
        ++fighters[0];
      } else if (e->tag() == "EnemyFighter") {
        ++fighters[1];
      }
    }
    const Entity& floor = ring->entity();
    float nearZ = 0.0f, top = 0.0f;
    bool any = false;
    for (const Collider* c : floor.getAll<Collider>()) {
      const Vec3 lo = floor.position() + c->center - 0.5f * c->size;
      nearZ = any ? std::min(nearZ, lo.z) : lo.z;
      top = any ? std::max(top, lo.y + c->size.y) : lo.y + c->size.y;
      any = true;
    }
    if (any && fighters[0] + fighters[1] > 0 &&
        worldToReference(engine, Vec3(floor.position().x, top, nearZ), at, perUnit)) {
      HudItem it;
      it.kind = HudItem::Kind::Tally;
      it.size = textScale * std::max(kTallyMinPixels * pixel, std::min(kTallyHeight * perUnit, kTallyMaxHeight));
      it.text = std::string(tr.tr(N_("YOU"))) + " " + formatNumber(fighters[0], tr.code);
      it.sub = formatNumber(fighters[1], tr.code) + " " + std::string(tr.tr(N_("CPU")));
      it.at = at - Vec2(0.0f, 0.9f * it.size);
      it.color = looks::shownColour(looks::kPlayerBadge, colourSafe);
      it.other = looks::shownColour(looks::kEnemyBadge, colourSafe);
      // Placed before any other label: pushed aside by a passing count it would climb onto the fight.
      it.rank = -1;
      it.key = floor.serial();
      it.own = true;
      out.push_back(std::move(it));
    }
  }
  for (const BossHealth* b : sceneOf(engine).componentsOf<BossHealth>()) {
    const Entity& e = b->entity();
    if (e.destroyPending() ||
        !worldToReference(engine, e.position() + Vec3(0.0f, kMeterAbove * e.localScale().y, 0.0f), at, perUnit)) {
      continue;
    }
    HudItem it;
    it.kind = HudItem::Kind::Meter;
    it.text = std::string(tr.tr(looks::kBossMeterLabel));
    it.at = at;
    it.size = textScale * std::max(kBadgeMinPixels * pixel, kMeterHeight * perUnit);
    it.color = looks::shownColour(looks::kEnemyBadge, colourSafe);
    it.fill = b->fraction();
    it.rank = rankOf(Tier::Sign, perUnit);  // the boss's health before the crowds' counts
    it.key = e.serial();
    out.push_back(std::move(it));
  }
  for (const Floater& f : floaters_) {
    if (!worldToReference(engine, f.event.at, at, perUnit)) {
      continue;
    }
    const float life = f.age / kFloaterSeconds;
    HudItem it;
    it.kind = HudItem::Kind::Floater;
    it.at = at + Vec2(0.0f, 60.0f + kFloaterRise * smooth(0.0f, 1.0f, life * 1.4f));
    const float pop = calm            ? 1.0f
                      : f.age < 0.15f ? 0.6f + 0.6f * f.age / 0.15f
                                      : 1.2f - 0.2f * smooth(0.0f, 1.0f, (f.age - 0.15f) / 0.2f);
    // The "+N" under it is 0.7 of this: neither may sink under what a small window can outline.
    it.size = textScale * std::max(f.event.player ? 92.0f : 60.0f, kFloaterMinPixels * pixel) * pop;
    it.alpha = 1.0f - smooth(0.0f, 1.0f, (life - 0.65f) / 0.35f);
    it.text = std::string(tr.tr(f.text));
    it.sub = f.sub;
    it.color = f.colour;
    it.rank = rankOf(f.event.player ? Tier::PlayerEffect : Tier::EnemyEffect, perUnit);
    it.key = kFloaterKey | f.id;
    it.own = f.event.player;
    out.push_back(std::move(it));
  }
  return out;
}

float estimateTextWidth(std::string_view text, float size) {
  int glyphs = 0;
  for (const char ch : text) {
    glyphs += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;  // UTF-8 lead bytes
  }
  return 0.74f * size * float(glyphs);
}

LabelRect hudItemBox(const HudItem& it, const TextMeasure& measure) {
  if (it.kind == HudItem::Kind::Floater) {
    // The shout and the smaller "+N" under it, each with its outline.
    float w = measure(it.text, it.size), bottom = it.at.y - 0.55f * it.size;
    if (!it.sub.empty()) {
      w = std::max(w, measure(it.sub, 0.7f * it.size));
      bottom = it.at.y - 0.85f * it.size - 0.45f * it.size;
    }
    const Vec2 min(it.at.x - 0.5f * w - 0.12f * it.size, bottom);
    return {min, Vec2(it.at.x + 0.5f * w + 0.12f * it.size, it.at.y + 0.55f * it.size)};
  }
  if (it.kind == HudItem::Kind::Meter) {
    // The bar, and its label over it (see meter()).
    const float w = std::max(5.0f * it.size, measure(it.text, 0.9f * it.size));
    return {Vec2(it.at.x - 0.5f * w, it.at.y - 0.5f * it.size), Vec2(it.at.x + 0.5f * w, it.at.y + 1.6f * it.size)};
  }
  if (it.kind == HudItem::Kind::Tally) {
    return LabelRect::around(it.at, tallySize(it, measure));
  }
  return LabelRect::around(it.at, pillSize(it.size, measure(shownText(it), it.size)));
}

std::vector<LabelRect> hudObstacles(const Engine& engine) {
  std::vector<LabelRect> out;
  for (const UIRect* r : sceneOf(engine).componentsOf<UIRect>()) {
    const Entity& e = r->entity();
    const Panel* panel = e.get<Panel>();
    const bool widget = e.get<Button>() || e.get<Slider>() || e.get<Text>() || (panel && panel->icon.empty());
    const Vec2 size = r->shownSize();
    if (!widget || !e.activeInHierarchy() || size.x * size.y >= kDialogShare * kUiRefWidth * kUiRefHeight) {
      continue;
    }
    if (const Text* t = e.get<Text>(); t && t->text.empty()) {
      continue;
    }
    out.push_back(LabelRect::around(r->placedCenter(screenSizeOf(engine)), size));
  }
  return out;
}

LabelRect hudSafeArea(Vec2 screen) {
  const UiLayout m = UiLayout::fit(screen);
  const float scale = std::max(m.scale, 1e-6f);
  // The window may be wider or taller than the reference: the labels may use all of it.
  const Vec2 lo = -m.offset / scale, hi = (screen - m.offset) / scale;
  return {lo + Vec2(kEdgeMargin), hi - Vec2(kEdgeMargin)};
}

std::vector<HudItem> WorldHud::laidOut(const Engine& engine, const TextMeasure& measure) {
  std::vector<HudItem> all = items(engine);
  std::vector<LabelBox> boxes;
  boxes.reserve(all.size());
  for (const HudItem& it : all) {
    const LabelRect r = hudItemBox(it, measure);
    boxes.push_back({0.5f * (r.min + r.max), r.max - r.min, it.rank, it.key});
  }
  const std::vector<LabelPlace> places = layout_.place(boxes, hudObstacles(engine), hudSafeArea(screenSizeOf(engine)));
  std::vector<HudItem> out;
  out.reserve(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!places[i].shown) {
      continue;
    }
    // Scaled about the box's centre, then moved with it.
    HudItem& it = out.emplace_back(std::move(all[i]));
    it.at = boxes[i].centre + places[i].offset + (it.at - boxes[i].centre) * places[i].scale;
    it.size *= places[i].scale;
  }
  return out;
}

void WorldHud::draw(const Engine& engine, render::Ui& ui) {
  const TextMeasure measure = [&ui](std::string_view text, float size) {
    const float w = ui.measureText(text, size);
    return w > 0.0f ? w : estimateTextWidth(text, size);
  };
  for (const HudItem& it : laidOut(engine, measure)) {
    switch (it.kind) {
      case HudItem::Kind::Sign:
        pill(ui, it.at, it.text, it.size, it.color, it.alpha);
        break;
      case HudItem::Kind::Badge:
        pill(ui, it.at, shownText(it), it.size, it.color, it.alpha);
        break;
      case HudItem::Kind::Floater:
        shout(ui, it.at, it.text, it.size, it.color, it.alpha);
        if (!it.sub.empty()) {
          shout(ui, it.at - Vec2(0.0f, 0.85f * it.size), it.sub, 0.7f * it.size, it.color, it.alpha);
        }
        break;
      case HudItem::Kind::Meter:
        meter(ui, it);
        break;
      case HudItem::Kind::Tally: {
        const Vec2 box = tallySize(it, measure);
        const float left = tallyHalf(it.size, measure(it.text, it.size));
        const float right = tallyHalf(it.size, measure(it.sub, it.size));
        const float x0 = it.at.x - 0.5f * box.x;
        pill(ui, Vec2(x0 + 0.5f * left, it.at.y), it.text, it.size, it.color, it.alpha);
        pill(ui, Vec2(x0 + box.x - 0.5f * right, it.at.y), it.sub, it.size, it.other, it.alpha);
        break;
      }
    }
  }
}

}  // namespace bb
