// Each item is projected through the scene's camera onto the UI's reference screen. Sizes follow the
// perspective (a far board's badge is smaller) down to a floor that still reads on a phone.
#include "app/WorldHud.h"

#include <algorithm>
#include <cmath>

#include "app/Pose.h"
#include "content/Looks.h"
#include "content/Tuning.h"
#include "platform/Camera.h"
#include "platform/UI.h"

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

void pill(render::Ui& ui, Vec2 at, const std::string& text, float size, Vec4 color, float alpha) {
  if (text.empty() || size <= 0.0f || alpha <= 0.0f) {
    return;
  }
  // The padding is 0.4 of the text size at either end. The minimum of 1.3 keeps a single digit's
  // pill nearly round, as the box is 1.35 high.
  const float w = std::max(ui.measureText(text, size) + 0.8f * size, 1.3f * size);
  const Vec2 box(w, 1.35f * size);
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

}  // namespace

bool worldToReference(const Engine& engine, Vec3 world, Vec2& at, float& perUnit) {
  const Camera* cam = engine.scene().first<Camera>();
  if (!cam) {
    return false;
  }
  const Vec2 screen = engine.screenSize();
  Vec2 px;
  if (!cam->worldToScreen(world, screen, px)) {
    return false;
  }
  const Entity& ce = cam->entity();
  // Depth is measured along the camera's forward axis, not as straight distance, because
  // perspective shrinks things by that depth.
  const float depth = glm::dot(world - ce.position(), ce.rotation() * Vec3(0, 0, 1));
  if (depth <= cam->nearPlane) {
    return false;
  }
  const UiLayout m = UiLayout::fit(screen);
  if (m.scale <= 0.0f) {
    return false;
  }
  at = (px - m.offset) / m.scale;
  // At this depth the screen's height shows 2 * tan(fov / 2) * depth world units. With a 60 degree
  // fov, depth 10 and 960 pixels that is 11.55 units, or about 83 pixels each; at a layout scale
  // of 0.5, perUnit is about 166.
  const float pixelsPerUnit = screen.y / (2.0f * std::tan(glm::radians(cam->fovFor(screen)) * 0.5f) * depth);
  perUnit = pixelsPerUnit / m.scale;
  return true;
}

void WorldHud::update(Engine& engine, float dt) {
  // A negative, infinite or NaN step counts as no time, so ages never run backwards or turn into
  // NaN.
  dt = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
  watch_.observe(engine.scene());
  // Ageing comes before this frame's events are added, so a new floater is first drawn at age 0.
  for (Floater& f : floaters_) {
    f.age += dt;
  }
  std::erase_if(floaters_, [](const Floater& f) { return f.age >= kFloaterSeconds; });
  for (const CrowdEvent& e : watch_.events()) {
    floaters_.push_back({e, 0.0f});
  }
  // Rebuilt from the crowds present now, which drops the entries of leaders that are gone.
  std::unordered_map<uint64_t, Bump> bumps;
  for (const Crowd& c : watch_.crowds()) {
    // A leader seen for the first time keeps the default age of 10, past kBumpSeconds, so its
    // badge appears without a bump.
    Bump b;
    auto it = bumps_.find(c.leader->serial());
    if (it != bumps_.end()) {
      b = it->second;
      b.age += dt;
      if (c.count > b.count) {
        // Growing from 5 to 6 bumps at 0.35, from 5 to 10 at full strength. Growth during a bump
        // starts it over; a shrinking count is just recorded.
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
  Vec2 at;
  float perUnit = 0.0f;
  // At a layout scale of 0.5 one pixel is 2 units, so the badge's 16-pixel floor becomes 32. The
  // lower bound avoids dividing by zero.
  const float pixel = 1.0f / std::max(1e-3f, UiLayout::fit(engine.screenSize()).scale);  // in reference units
  for (const WorldLabel* l : engine.scene().componentsOf<WorldLabel>()) {
    if (!worldToReference(engine, l->entity().position() + l->offset, at, perUnit)) {
      continue;
    }
    // Divided by the 1.35 that pill multiplies by, so the box rather than the text spans the
    // label's height.
    out.push_back(
        {HudItem::Kind::Sign, l->text, "", at, std::max(l->minPixels * pixel, l->height * perUnit / 1.35f), l->color});
  }
  for (const Crowd& c : watch_.crowds()) {
    const Entity& e = *c.leader;
    const float scale = e.localScale().y;
    if (!worldToReference(engine, e.position() + Vec3(0.0f, kBadgeAbove * scale, 0.0f), at, perUnit)) {
      continue;
    }
    float size = std::max(kBadgeMinPixels * pixel, kBadgeHeight * perUnit);
    auto it = bumps_.find(e.serial());
    if (it != bumps_.end() && it->second.age < kBumpSeconds) {
      const float k = it->second.age / kBumpSeconds;
      // The factor starts and ends at 1, so the size does not jump. At full strength it peaks near
      // 1.4 after about 0.16 s, at 0.35 near 1.14.
      size *= 1.0f + 0.7f * it->second.strength * std::sin(3.14159265f * k) * (1.0f - k);
    }
    // Faint while the leader is held, so the arc it starts reads through it.
    out.push_back({HudItem::Kind::Badge, std::to_string(c.count), "", at + Vec2(0.0f, 0.6f * size), size,
                   c.player ? looks::kPlayerBadge : looks::kEnemyBadge, engine.pointerTarget() == &e ? 0.3f : 1.0f});
  }
  for (const Floater& f : floaters_) {
    if (!worldToReference(engine, f.event.position, at, perUnit)) {
      continue;
    }
    const float life = f.age / kFloaterSeconds;
    HudItem it;
    it.kind = HudItem::Kind::Floater;
    // Life is scaled by 1.4, so the climb is over at about 0.93 s and the label hangs still while
    // it finishes fading.
    it.at = at + Vec2(0.0f, 60.0f + kFloaterRise * smooth(0.0f, 1.0f, life * 1.4f));
    // Grows from 0.6 to 1.2 in the first 0.15 s, then settles to 1 by 0.35 s; both branches give
    // 1.2 where they meet.
    const float pop =
        f.age < 0.15f ? 0.6f + 0.6f * f.age / 0.15f : 1.2f - 0.2f * smooth(0.0f, 1.0f, (f.age - 0.15f) / 0.2f);
    // The "+N" under it is 0.7 of this: neither may sink under what a small window can outline.
    it.size = std::max(f.event.player ? 92.0f : 60.0f, kFloaterMinPixels * pixel) * pop;
    // Opaque until 0.65 of its life, about 0.85 s, then gone at 1.3 s.
    it.alpha = 1.0f - smooth(0.0f, 1.0f, (life - 0.65f) / 0.35f);
    // Doubled keeps this default label, so its case below just fills in the second line.
    const looks::CrowdShout* label = &looks::kDoubledShout;
    switch (f.event.kind) {
      case CrowdEvent::Kind::Doubled:
        it.sub = std::string(looks::kAddedPrefix) + std::to_string(f.event.added);
        break;
      case CrowdEvent::Kind::Big:
        label = &looks::kBigShout;
        break;
      case CrowdEvent::Kind::Power:
        label = &looks::kPowerShout;
        break;
    }
    it.text = std::string(label->text);
    it.color = label->colour;
    out.push_back(std::move(it));
  }
  return out;
}

void WorldHud::draw(const Engine& engine, render::Ui& ui) const {
  for (const HudItem& it : items(engine)) {
    switch (it.kind) {
      case HudItem::Kind::Sign:
      case HudItem::Kind::Badge:
        pill(ui, it.at, it.text, it.size, it.color, it.alpha);
        break;
      case HudItem::Kind::Floater:
        shout(ui, it.at, it.text, it.size, it.color, it.alpha);
        if (!it.sub.empty()) {
          // The UI's y points up, so subtracting puts this line below: at size 92 it sits 78 lower
          // and is 64 tall.
          shout(ui, it.at - Vec2(0.0f, 0.85f * it.size), it.sub, 0.7f * it.size, it.color, it.alpha);
        }
        break;
    }
  }
}

}  // namespace bb
