// Events are read from what changed since the last drawn frame: a flyer whose upward speed jumps
// has bounced (on the board under it), a flyer that became a fighter has landed, a new death
// sphere is a landed uppercut, and the crowd watch reports gates and enlargements. Springs are
// damped sines over their age; the shake is a few quick damped wobbles.
#include "app/HitFeel.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "content/Looks.h"
#include "flow/EffectEvents.h"
#include "flow/Settings.h"
#include "platform/RigidBody.h"
#include "platform/RunState.h"
#include "platform/Scene.h"

namespace bb {

namespace {

constexpr float kSpringSeconds = 0.5f;
constexpr float kShakeSeconds = 0.22f;
constexpr float kShakeSize = 0.12f;       // world units at its start
constexpr float kBounceSpeedJump = 4.0f;  // m/s upward between two frames: a bounce
constexpr float kBoardReach = 3.5f;       // a board this near under a bounce took it
constexpr Vec4 kDust{0.93f, 0.88f, 0.78f, 1.0f};

bool isBoard(const Entity& e) { return e.name().find("Tahta") != std::string::npos && !e.parent(); }

}  // namespace

void HitFeel::clear() {
  springs_.clear();
  upSpeed_.clear();
  flyers_.clear();
  spheres_.clear();
  particles_.clear();
  shakeAge_ = 10.0f;
  shake_ = Vec3(0.0f);
  cursor_.reset();
}

void HitFeel::puff(const char* kind, Vec3 at, Vec4 colour) {
  if (const looks::EffectLook* look = looks::effectLook(kind)) {
    particles_.play(looks::emitterFor(*look, colour, calm_), at);
  }
}

void HitFeel::update(Engine& engine, float dt) {
  dt = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
  clock_ += dt;
  calm_ = stateOf<PlayerSettings>(engine).reducedMotion;
  for (auto& [serial, s] : springs_) {
    s.age += dt;
  }
  std::erase_if(springs_, [](const auto& kv) { return kv.second.age >= kSpringSeconds; });

  std::unordered_set<uint64_t> flyers, spheres;
  std::vector<Entity*> flying;
  std::unordered_map<uint64_t, float> upSpeed;
  const bool primed = !upSpeed_.empty() || !flyers_.empty() || !spheres_.empty();
  int newSpheres = 0;
  Vec3 sphereAt(0.0f);
  for (Entity* e : sceneOf(engine).entities()) {
    const std::string& tag = e->tag();
    if (tag == "Player2" || tag == "Enemy2") {
      flyers.insert(e->serial());
      flying.push_back(e);
      const RigidBody* body = e->get<RigidBody>();
      if (!body) {
        continue;
      }
      const float vy = body->velocity().y;
      upSpeed[e->serial()] = vy;
      auto it = upSpeed_.find(e->serial());
      if (it == upSpeed_.end() || !(vy - it->second > kBounceSpeedJump && vy > 0.0f)) {
        continue;
      }
      // A bounce: dust at the feet, and the board it came off squashes.
      const Vec3 p = e->position();
      puff("dust", p - Vec3(0.0f, 0.6f, 0.0f), kDust);
      Entity* board = nullptr;
      float best = kBoardReach;
      for (Entity* b : sceneOf(engine).entities()) {
        if (!isBoard(*b) || !b->activeInHierarchy()) {
          continue;
        }
        const Vec3 d = b->position() - p;
        const float reach = std::hypot(d.x, d.z);
        if (d.y < 0.5f && reach < best) {
          best = reach;
          board = b;
        }
      }
      if (board) {
        springs_[board->serial()] = Spring{0.0f, 1.0f, true};
      }
    } else if (tag == "RedSphere" || tag == "BlueSphere") {
      spheres.insert(e->serial());
      if (!spheres_.count(e->serial())) {
        ++newSpheres;
        sphereAt = e->position();
      }
    } else if ((tag == "PlayerFighter" || tag == "EnemyFighter") && flyers_.count(e->serial())) {
      puff("dust", e->position() - Vec3(0.0f, 0.6f, 0.0f), kDust);  // a flyer landed in the ring
    }
  }
  if (primed && newSpheres > 0) {
    shakeAge_ = 0.0f;
    puff("puff", sphereAt, Vec4(1.0f));
  }
  const EffectLog& log = stateOf<EffectLog>(engine);
  if (!cursor_) {
    cursor_ = log.end();
  }
  for (const EffectEvent& ev : log.since(*cursor_)) {
    switch (ev.effect) {
      case Effect::Doubled:
      case Effect::Multiplied:
      case Effect::KnockedOff:
        puff("puff", ev.at, Vec4(1.0f, 0.95f, 0.6f, 1.0f));  // where the clones appear
        break;
      case Effect::Enlarged: {
        // The flyer nearest where it happened grows with a pop.
        Entity* grown = nullptr;
        float best = 3.0f;
        for (Entity* e : flying) {
          if (glm::length(e->position() - ev.at) < best) {
            best = glm::length(e->position() - ev.at);
            grown = e;
          }
        }
        if (grown) {
          springs_[grown->serial()] = Spring{0.0f, 1.0f, false};
        }
        puff("puff", ev.at, Vec4(1.0f, 0.7f, 0.3f, 1.0f));
        break;
      }
      default:
        break;
    }
  }
  flyers_ = std::move(flyers);
  spheres_ = std::move(spheres);
  upSpeed_ = std::move(upSpeed);

  shakeAge_ += dt;
  shake_ = Vec3(0.0f);
  if (!calm_ && shakeAge_ < kShakeSeconds) {
    const float fade = 1.0f - shakeAge_ / kShakeSeconds;
    shake_ = kShakeSize * fade * fade * Vec3(std::sin(90.0f * clock_), std::sin(73.0f * clock_ + 1.3f), 0.0f);
  }
  particles_.update(dt);
}

Vec3 HitFeel::scaleOf(const Entity& e) const {
  auto it = springs_.find(e.serial());
  if (it == springs_.end()) {
    return Vec3(1.0f);
  }
  const Spring& s = it->second;
  const float k = std::exp(-7.0f * s.age) * std::cos(22.0f * s.age) * s.strength;
  if (s.squash) {
    return calm_ ? Vec3(1.0f) : Vec3(1.0f + 0.12f * k, 1.0f - 0.35f * k, 1.0f + 0.12f * k);
  }
  return Vec3(1.0f + (calm_ ? 0.08f : 0.3f) * k);
}

}  // namespace bb
