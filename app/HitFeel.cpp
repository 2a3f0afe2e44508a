// Events are read from what changed since the last drawn frame: a flyer whose upward speed jumps
// has bounced (on the board under it), a flyer that became a fighter has landed, a new death
// sphere is a landed uppercut (its puncher the nearest fighter of the other side, the one knocked
// out the fighter destroyed beside it), and the crowd watch reports gates and enlargements. Springs
// are damped sines over their age; the shake is a few quick damped wobbles, at most every
// kShakeEvery so that a big brawl does not tremble on and on. A knocked-out fighter's last drawing
// turns about its feet, away from its puncher, on a short arc, lies a moment and sinks.
#include "app/HitFeel.h"

#include <algorithm>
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
constexpr float kShakeEvery = 0.5f;    // s: fewer than three a second in any brawl
constexpr float kHitStop = 0.08f;      // s the puncher and the one it hit hold still
constexpr float kPuncherReach = 3.0f;  // world units from the sphere to its puncher
constexpr float kFlySeconds = 0.35f;   // thrown back and over
constexpr float kLieSeconds = 0.25f;
constexpr float kSinkSeconds = 0.25f;
constexpr float kThrowBack = 1.3f;  // world units along the ground
constexpr float kThrowUp = 0.9f;    // world units at the top of the arc
constexpr size_t kMostFallen = 32;  // drawn at once; the oldest go first in a landslide

// Every tag the feel reacts to.
constexpr std::string_view kFeltTags[] = {"Player2",    "Enemy2",        "RedSphere",
                                          "BlueSphere", "PlayerFighter", "EnemyFighter"};

bool isFighter(const std::string& tag) { return tag == "PlayerFighter" || tag == "EnemyFighter"; }

bool isBoard(const Entity& e) { return e.name().find("Tahta") != std::string::npos && !e.parent(); }

}  // namespace

void HitFeel::clear() {
  springs_.clear();
  upSpeed_.clear();
  flyers_.clear();
  spheres_.clear();
  freshSpheres_.clear();
  punchers_.clear();
  holds_.clear();
  fallen_.clear();
  sinceShake_ = 10.0f;
  primed_ = false;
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
  for (auto& [serial, left] : holds_) {
    left -= dt;
  }
  std::erase_if(holds_, [](const auto& kv) { return kv.second <= 0.0f; });
  for (Fallen& f : fallen_) {
    f.age += dt;
  }
  std::erase_if(fallen_, [](const Fallen& f) { return f.age >= kHitStop + kFlySeconds + kLieSeconds + kSinkSeconds; });
  freshSpheres_.clear();
  punchers_.clear();
  std::vector<const Entity*> fighters;
  std::vector<bool> byPlayer;  // by fresh sphere

  std::unordered_set<uint64_t> flyers, spheres;
  std::vector<Entity*> flying;
  std::unordered_map<uint64_t, float> upSpeed;
  // What stands in a scene's first drawn frame was not just made.
  const bool primed = primed_;
  primed_ = true;
  int newSpheres = 0;
  Vec3 sphereAt(0.0f);
  sceneOf(engine).eachTagged(kFeltTags, [&](Entity& felt) {
    Entity* e = &felt;
    const std::string& tag = e->tag();
    if (tag == "Player2" || tag == "Enemy2") {
      flyers.insert(e->serial());
      flying.push_back(e);
      const RigidBody* body = e->get<RigidBody>();
      if (!body) {
        return;
      }
      const float vy = body->velocity().y;
      upSpeed[e->serial()] = vy;
      auto it = upSpeed_.find(e->serial());
      if (it == upSpeed_.end() || !(vy - it->second > kBounceSpeedJump && vy > 0.0f)) {
        return;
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
        if (primed) {
          freshSpheres_.push_back(e->position());
          byPlayer.push_back(tag == "RedSphere");  // the player's fighters leave red ones
        }
      }
    } else if (isFighter(tag)) {
      fighters.push_back(e);
      if (flyers_.count(e->serial())) {
        puff("dust", e->position() - Vec3(0.0f, 0.6f, 0.0f), kDust);  // a flyer landed in the ring
      }
    }
  });
  for (size_t k = 0; k < freshSpheres_.size(); ++k) {
    const char* by = byPlayer[k] ? "PlayerFighter" : "EnemyFighter";
    const Entity* puncher = nullptr;
    float best = kPuncherReach;
    for (const Entity* f : fighters) {
      const float d = glm::length(f->position() - freshSpheres_[k]);
      if (f->tag() == by && !f->destroyPending() && d < best) {
        best = d;
        puncher = f;
      }
    }
    punchers_.push_back(puncher ? puncher->position() : freshSpheres_[k]);
    if (puncher && !calm_) {
      holds_[puncher->serial()] = kHitStop;
    }
  }
  sinceShake_ += dt;
  if (primed && newSpheres > 0) {
    if (sinceShake_ >= kShakeEvery) {
      shakeAge_ = 0.0f;
      sinceShake_ = 0.0f;
    }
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

bool HitFeel::knockedOut(const Entity& e) const {
  if (freshSpheres_.empty() || !e.destroyPending() || !isFighter(e.tag())) {
    return false;
  }
  return std::any_of(freshSpheres_.begin(), freshSpheres_.end(),
                     [&](Vec3 at) { return glm::length(at - e.position()) < 1.0f; });
}

void HitFeel::keepKnockedOut(const Entity& e, std::span<const render::Instance> drawn) {
  if (drawn.empty()) {
    return;
  }
  Fallen f;
  f.parts.assign(drawn.begin(), drawn.end());
  float feet = e.position().y;
  for (const render::Instance& i : drawn) {
    feet = std::min(feet, i.model[3].y);
  }
  f.pivot = Vec3(e.position().x, feet, e.position().z);
  // Away from the nearest puncher; a lone one falls back from where it faced.
  Vec3 from = e.position() + e.forward();
  float best = 1e9f;
  for (size_t k = 0; k < freshSpheres_.size(); ++k) {
    const float d = glm::length(freshSpheres_[k] - e.position());
    if (d < best && glm::length(punchers_[k] - freshSpheres_[k]) > 1e-3f) {
      best = d;
      from = punchers_[k];
    }
  }
  Vec3 away = e.position() - from;
  away.y = 0.0f;
  f.away = glm::length(away) > 1e-3f ? glm::normalize(away) : Vec3(0.0f, 0.0f, 1.0f);
  if (fallen_.size() >= kMostFallen) {
    fallen_.erase(fallen_.begin());
  }
  fallen_.push_back(std::move(f));
}

void HitFeel::drawKnockedOut(std::vector<render::Instance>& out) const {
  const Vec3 up(0.0f, 1.0f, 0.0f);
  for (const Fallen& f : fallen_) {
    const float hold = calm_ ? 0.0f : kHitStop;
    const float u = std::clamp((f.age - hold) / kFlySeconds, 0.0f, 1.0f);
    const float over = 1.0f - (1.0f - u) * (1.0f - u);  // fast off the punch, settling as it lands
    const float sink = std::clamp((f.age - hold - kFlySeconds - kLieSeconds) / kSinkSeconds, 0.0f, 1.0f);
    // Calm: it only tips over where it stood.
    const Vec3 thrown = calm_ ? Vec3(0.0f) : f.away * (kThrowBack * over) + up * (kThrowUp * 4.0f * u * (1.0f - u));
    const Vec3 axis = glm::cross(up, f.away);  // turns its head away from the puncher
    const Mat4 m = glm::translate(Mat4(1.0f), f.pivot + thrown) *
                   glm::rotate(Mat4(1.0f), glm::radians(85.0f) * over, axis) *
                   glm::scale(Mat4(1.0f), Vec3(1.0f - sink)) * glm::translate(Mat4(1.0f), -f.pivot);
    for (const render::Instance& i : f.parts) {
      out.push_back({i.mesh, m * i.model, i.color});
    }
  }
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
