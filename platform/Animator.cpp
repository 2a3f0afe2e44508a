#include "platform/Animator.h"

#include <cmath>

#include "platform/Entity.h"

namespace bb {

void Animator::setBool(std::string_view name, bool v) {
  auto it = params_.find(name);
  if (it != params_.end() && std::holds_alternative<bool>(it->second)) it->second = v;
}

void Animator::setFloat(std::string_view name, float v) {
  auto it = params_.find(name);
  if (it != params_.end() && std::holds_alternative<float>(it->second)) it->second = v;
}

bool Animator::getBool(std::string_view name) const {
  auto it = params_.find(name);
  return it != params_.end() && std::holds_alternative<bool>(it->second) && std::get<bool>(it->second);
}

float Animator::getFloat(std::string_view name) const {
  auto it = params_.find(name);
  return it != params_.end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second) : 0.0f;
}

void Animator::advance(float dt) {
  if (!controller_) return;
  if (controller_->choose) {
    const std::string want = controller_->choose(*this);
    if (!want.empty() && (!clip_ || clip_->name != want)) {
      if (const Clip* c = controller_->find(want)) {
        clip_ = c;
        clipTime_ = 0.0f;
        // Events at time 0 of the new clip fire on this first advance.
        for (const auto& [t, name] : clip_->events)
          if (t <= 0.0f) entity().sendEvent(name);
      }
    }
  }
  if (!clip_ && !controller_->clips.empty()) clip_ = &controller_->clips.front();
  if (!clip_ || clip_->length <= 0.0f) return;
  const float speed = hasParameter("Speed") && getFloat("Speed") > 0.0f ? getFloat("Speed") : 1.0f;
  const float from = clipTime_;
  float to = from + dt * speed;
  const Clip* playing = clip_;
  // Raise the events crossed in (from, to], wrapping once per loop.
  auto raise = [&](float a, float b) {
    for (const auto& [t, name] : playing->events)
      if (t > a && t <= b) {
        entity().sendEvent(name);
        if (clip_ != playing) return false;  // an event handler switched the state
      }
    return true;
  };
  if (to < playing->length) {
    raise(from, to);
    clipTime_ = to;
    return;
  }
  if (!raise(from, playing->length)) return;
  if (playing->loop) {
    to = std::fmod(to, playing->length);
    raise(-1.0f, to);
    clipTime_ = to;
  } else {
    clipTime_ = playing->length;
  }
}

}  // namespace bb
