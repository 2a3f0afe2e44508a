/*
 * Compares each frame's crowds with what was remembered of their leaders at the previous call and
 * reports the differences as events. observe() walks the scene's entities, keeps the shown root
 * characters tagged as leaders, counts their riders recursively and files each result under the
 * leader's serial. Both result lists are rebuilt on every call, so events must be read before the
 * next one.
 */
#include "app/CrowdWatch.h"

#include <string_view>

#include "content/Looks.h"
#include "course/Tahta.h"
#include "platform/Animator.h"

namespace bb {

namespace {

// Riders sit right on the leader or on another rider; a character's own bones are not searched.
int riders(const Entity& e) {
  int n = 0;
  for (const Entity* c : e.children()) {
    if (c->activeSelf() && !c->destroyPending() && looks::characterTag(c->tag())) {
      n += 1 + riders(*c);
    }
  }
  return n;
}

}  // namespace

int crowdSize(const Entity& leader) { return 1 + riders(leader); }

void CrowdWatch::observe(const Scene& scene) {
  ++frame_;
  crowds_.clear();
  events_.clear();
  constexpr float kPowerSpeed = Tahta::kPowerUpSpeed;
  for (const Entity* e : scene.entities()) {
    if (e->parent() || !e->activeInHierarchy() || e->destroyPending()) {
      continue;
    }
    const looks::CharacterTag* tag = looks::characterTag(e->tag());
    if (!tag || !tag->leader) {
      continue;
    }
    const bool player = tag->player;
    Crowd c{e, player, tag->flying, crowdSize(*e)};
    crowds_.push_back(c);
    const Animator* anim = e->get<Animator>();
    const float speed =
        anim && anim->hasParameter(looks::kSpeedParameter) ? anim->getFloat(looks::kSpeedParameter) : 0.0f;
    const float scale = e->localScale().x;
    auto [it, fresh] = memory_.try_emplace(e->serial());
    Memory& m = it->second;
    if (!fresh) {
      const Vec3 at = e->position();
      // Both looks must have been in flight; a crowd going from 4 to 8 gives added 4 and count 8.
      if (c.flying && m.flying && c.count > m.count) {
        events_.push_back({CrowdEvent::Kind::Doubled, player, at, c.count - m.count, c.count});
      }
      if (scale > m.scale + 0.01f) {
        events_.push_back({CrowdEvent::Kind::Big, player, at, 0, c.count});
      }
      // Fires on the crossing only: a speed that stays at or above the limit gives no second
      // event.
      if (speed >= kPowerSpeed && m.speed < kPowerSpeed) {
        events_.push_back({CrowdEvent::Kind::Power, player, at, 0, c.count});
      }
    }
    m = Memory{c.count, scale, speed, c.flying, frame_};
  }
  // A leader not stamped this frame is forgotten, so one hidden and shown again only takes stock.
  std::erase_if(memory_, [&](const auto& kv) { return kv.second.seen != frame_; });
}

}  // namespace bb
