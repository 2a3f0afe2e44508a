#pragma once
// Animator: named bool and float parameters and a small state machine of timed clips. Each frame
// (stage 7) the state is chosen from the parameters, the clip time advances by frame time x "Speed"
// (when the animator has that parameter), and every clip event whose time was crossed is sent by name to
// the behaviours of the entity. It runs headless too, because clip events are gameplay.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Component.h"

namespace bb {

struct Clip {
  std::string name;
  float length = 1.0f;
  bool loop = true;
  std::vector<std::pair<float, std::string>> events;  // (clip time, event name), sorted by time
};

// The clip set and state choice of one kind of animated entity; shared by all its instances.
struct AnimatorController {
  std::vector<Clip> clips;
  // Picks the clip to play from the parameters; an empty name or an unknown one keeps the current.
  std::function<std::string(const class Animator&)> choose;
  const Clip* find(std::string_view name) const {
    for (const auto& c : clips)
      if (c.name == name) return &c;
    return nullptr;
  }
};

class Animator final : public Component {
 public:
  using Value = std::variant<bool, float>;
  explicit Animator(std::shared_ptr<const AnimatorController> controller = nullptr) : controller_(std::move(controller)) {}
  std::string typeName() const override { return "Animator"; }

  // Declares a parameter with its initial value. Setting an undeclared parameter does nothing.
  void addBool(std::string name, bool v = false) { params_[std::move(name)] = v; }
  void addFloat(std::string name, float v = 0.0f) { params_[std::move(name)] = v; }
  bool hasParameter(std::string_view name) const { return params_.find(name) != params_.end(); }
  void setBool(std::string_view name, bool v);
  void setFloat(std::string_view name, float v);
  bool getBool(std::string_view name) const;
  float getFloat(std::string_view name) const;
  const std::map<std::string, Value, std::less<>>& parameters() const { return params_; }

  const Clip* currentClip() const { return clip_; }
  float clipTime() const { return clipTime_; }
  // Stage 7: choose the state, advance the clip and raise crossed events.
  void advance(float dt);

 private:
  std::shared_ptr<const AnimatorController> controller_;
  std::map<std::string, Value, std::less<>> params_;
  const Clip* clip_ = nullptr;
  float clipTime_ = 0.0f;
};

}  // namespace bb
