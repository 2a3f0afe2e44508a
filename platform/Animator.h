#pragma once
// Animator: named bool and float parameters and a small state machine of timed clips. Each frame
// (stage 7) the state is chosen from the parameters, the clip time advances by frame time x "Speed"
// (when the animator has that parameter), and every clip event whose time was crossed is sent by name to
// the behaviours of the entity. It runs headless too, because clip events are gameplay.
#include <cstdint>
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
  // The name must outlive the call (a literal, or a clip's own name): it is asked every frame.
  std::function<std::string_view(const class Animator&)> choose;
  const Clip* find(std::string_view name) const {
    for (const auto& c : clips) {
      if (c.name == name) {
        return &c;
      }
    }
    return nullptr;
  }
};

class Animator final : public Component {
 public:
  using Value = std::variant<bool, float>;
  // A parameter name interned as a small number by this animator's engine (Engine::paramId): code
  // that reads or writes a parameter every frame keeps the id and compares numbers instead of strings.
  using ParamId = uint32_t;
  ParamId paramId(std::string_view name) const;

  explicit Animator(std::shared_ptr<const AnimatorController> controller = nullptr)
      : controller_(std::move(controller)) {}
  std::string typeName() const override { return "Animator"; }

  // Declares a parameter with its initial value. Setting an undeclared parameter does nothing.
  void addBool(std::string name, bool v = false) { declare(std::move(name), v); }
  void addFloat(std::string name, float v = 0.0f) { declare(std::move(name), v); }
  bool hasParameter(ParamId id) const { return find(id) != nullptr; }
  void setBool(ParamId id, bool v);
  void setFloat(ParamId id, float v);
  bool getBool(ParamId id) const;
  float getFloat(ParamId id) const;
  bool hasParameter(std::string_view name) const { return hasParameter(paramId(name)); }
  void setBool(std::string_view name, bool v) { setBool(paramId(name), v); }
  void setFloat(std::string_view name, float v) { setFloat(paramId(name), v); }
  bool getBool(std::string_view name) const { return getBool(paramId(name)); }
  float getFloat(std::string_view name) const { return getFloat(paramId(name)); }
  // By name, as the dump lists them.
  const std::map<std::string, Value, std::less<>>& parameters() const { return params_; }

  const Clip* currentClip() const { return clip_; }
  float clipTime() const { return clipTime_; }
  // Stage 7: choose the state, advance the clip and raise crossed events.
  void advance(float dt);

 private:
  void declare(std::string name, Value v);
  Value* find(ParamId id) const;

  std::shared_ptr<const AnimatorController> controller_;
  std::map<std::string, Value, std::less<>> params_;
  // Each declared parameter's value in params_ by id (map nodes stay put); null for undeclared ids.
  std::vector<Value*> byId_;
  const Value* speed_ = nullptr;  // "Speed", read on every advance
  const Clip* clip_ = nullptr;
  float clipTime_ = 0.0f;
};

}  // namespace bb
