#pragma once
// Playing without a pointer: keys (and a game controller's buttons and stick, translated by the
// client) drive the same pointer the mouse does, so a keyboard launch is a drag like any other and
// shows the arc. Arrow keys pull the launch back from the launch character while it is ready;
// otherwise they move the focus over the shown buttons. Confirm lets a pull go, else presses the
// focused button, else the screen's main one (Resume, Next Level, Retry, Play, Close). Escape goes
// back from a panel, else pauses (or resumes).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Entity.h"
#include "platform/Services.h"

namespace bb {

class Engine;
class Scene;

enum class Key : std::uint8_t { Escape, Confirm, Up, Down, Left, Right, Next };

// "escape", "enter" / "space" (Confirm), "up", "down", "left", "right", "tab" (Next).
std::optional<Key> keyFromName(std::string_view name);
const char* keyName(Key key);

class KeyControl {
 public:
  explicit KeyControl(Engine& engine) : engine_(engine) {}
  // Queued, and carried out at the next pointer stage in the order they came.
  void keyDown(Key key);
  void keyUp(Key key);
  // The aiming stick, each axis -1..1 with y up, the dead zone already taken away.
  void setStick(Vec2 stick) { stick_ = stick; }
  // Called at the pointer stage of every frame.
  void pointerStage();
  // The focused button's entity name; empty when nothing has the focus.
  const std::string& focused() const { return focus_; }
  bool aiming() const { return aiming_; }

  // Told each key as it is carried out, and the stick when it moved, at the pointer stage (for
  // recording a session).
  std::function<void(Key, bool down)> onKey;
  std::function<void(Vec2)> onStick;

 private:
  void down(Key key);
  bool aimMode() const;
  void aimBy(Vec2 referencePixels);
  void moveFocus(int step);
  std::vector<Entity*> focusable() const;

  Engine& engine_;
  std::vector<std::pair<Key, bool>> queue_;
  bool held_[7] = {};
  Vec2 stick_{0.0f};
  Vec2 toldStick_{0.0f};
  bool aiming_ = false;
  Vec2 pressedAt_{0.0f};
  Vec2 pull_{0.0f};  // reference pixels from the press
  std::string focus_;
};

}  // namespace bb
