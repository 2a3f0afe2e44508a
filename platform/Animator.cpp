/*
 * Parameters live in a map by name, with a table of pointers by id beside it, so reads and writes
 * by id skip the string lookup. Each advance asks the controller for a clip, moves the clip time
 * and sends the events it crossed. Handlers run in the middle of that work.
 */
#include "platform/Animator.h"

#include <cmath>

#include "platform/Entity.h"
#include "platform/RunState.h"

namespace bb {

Animator::ParamId Animator::paramId(std::string_view name) const { return paramIdOf(engine(), name); }

void Animator::declare(std::string name, Value v) {
  // Taken before the name is moved into the map.
  const ParamId id = paramId(name);
  auto [it, inserted] = params_.insert_or_assign(std::move(name), v);
  // Declaring a name again replaces the value inside the same map node, so the pointers already in
  // `byId_` and `speed_` stay good.
  if (inserted) {
    if (id >= byId_.size()) {
      byId_.resize(size_t(id) + 1, nullptr);
    }
    byId_[id] = &it->second;
    if (it->first == "Speed") {
      speed_ = &it->second;
    }
  }
}

Animator::Value* Animator::find(ParamId id) const { return id < byId_.size() ? byId_[id] : nullptr; }

void Animator::setBool(ParamId id, bool v) {
  Value* p = find(id);
  // A parameter declared as a float is left alone: a write never changes the type.
  if (p && std::holds_alternative<bool>(*p)) {
    *p = v;
  }
}

void Animator::setFloat(ParamId id, float v) {
  Value* p = find(id);
  if (p && std::holds_alternative<float>(*p)) {
    *p = v;
  }
}

bool Animator::getBool(ParamId id) const {
  const Value* p = find(id);
  return p && std::holds_alternative<bool>(*p) && std::get<bool>(*p);
}

float Animator::getFloat(ParamId id) const {
  const Value* p = find(id);
  return p && std::holds_alternative<float>(*p) ? std::get<float>(*p) : 0.0f;
}

void Animator::advance(float dt) {
  if (!controller_) {
    return;
  }
  if (controller_->choose) {
    const std::string_view want = controller_->choose(*this);
    // Asking for the clip already playing does not restart it.
    if (!want.empty() && (!clip_ || clip_->name != want)) {
      if (const Clip* c = controller_->find(want)) {
        clip_ = c;
        clipTime_ = 0.0f;
        // Events at time 0 of the new clip fire on this first advance.
        for (const auto& [t, name] : clip_->events) {
          if (t <= 0.0f) {
            entity().sendEvent(name);
          }
        }
      }
    }
  }
  if (!clip_ && !controller_->clips.empty()) {
    clip_ = &controller_->clips.front();
  }
  if (!clip_ || clip_->length <= 0.0f) {
    return;
  }
  // A missing, non-float, zero or negative "Speed" plays at the normal rate.
  const float* set = speed_ ? std::get_if<float>(speed_) : nullptr;
  const float speed = set && *set > 0.0f ? *set : 1.0f;
  const float from = clipTime_;
  float to = from + dt * speed;
  const Clip* playing = clip_;
  // Raise the events crossed in (from, to], wrapping once per loop.
  auto raise = [&](float a, float b) {
    for (const auto& [t, name] : playing->events) {
      if (t > a && t <= b) {
        entity().sendEvent(name);
        if (clip_ != playing) {
          return false;  // an event handler switched the state
        }
      }
    }
    return true;
  };
  if (to < playing->length) {
    raise(from, to);
    clipTime_ = to;
    return;
  }
  if (!raise(from, playing->length)) {
    return;
  }
  if (playing->loop) {
    // With length 1, from 0.9 and a step of 0.3, `to` is 1.2: events in (0.9, 1] go first, then
    // `to` becomes 0.2. Starting the second range at -1 includes events at time 0.
    to = std::fmod(to, playing->length);
    raise(-1.0f, to);
    clipTime_ = to;
  } else {
    // Held at the end, later advances raise over an empty range, so the last events are not sent
    // again.
    clipTime_ = playing->length;
  }
}

}  // namespace bb
