#include "app/CrowdWatch.h"

#include <string_view>

#include "course/Tahta.h"
#include "platform/Animator.h"

namespace bb {

namespace {

bool isCharacter(std::string_view tag) {
  return tag == "Player" || tag == "Player2" || tag == "PlayerFighter" || tag == "Enemy" || tag == "Enemy2" ||
         tag == "EnemyFighter";
}

// Riders sit right on the leader or on another rider; a character's own bones are not searched.
int riders(const Entity& e) {
  int n = 0;
  for (const Entity* c : e.children()) {
    if (c->activeSelf() && !c->destroyPending() && isCharacter(c->tag())) {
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
    const std::string& tag = e->tag();
    const bool player = tag == "Player" || tag == "Player2";
    if (!player && tag != "Enemy" && tag != "Enemy2") {
      continue;
    }
    Crowd c{e, player, tag == "Player2" || tag == "Enemy2", crowdSize(*e)};
    crowds_.push_back(c);
    const Animator* anim = e->get<Animator>();
    const float speed = anim && anim->hasParameter("Speed") ? anim->getFloat("Speed") : 0.0f;
    const float scale = e->localScale().x;
    auto [it, fresh] = memory_.try_emplace(e->serial());
    Memory& m = it->second;
    if (!fresh) {
      const Vec3 at = e->position();
      if (c.flying && m.flying && c.count > m.count) {
        events_.push_back({CrowdEvent::Kind::Doubled, player, at, c.count - m.count, c.count});
      }
      if (scale > m.scale + 0.01f) {
        events_.push_back({CrowdEvent::Kind::Big, player, at, 0, c.count});
      }
      if (speed >= kPowerSpeed && m.speed < kPowerSpeed) {
        events_.push_back({CrowdEvent::Kind::Power, player, at, 0, c.count});
      }
    }
    m = Memory{c.count, scale, speed, c.flying, frame_};
  }
  std::erase_if(memory_, [&](const auto& kv) { return kv.second.seen != frame_; });
}

}  // namespace bb
