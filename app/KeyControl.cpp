/*
 * Turns key presses and a stick into pointer drags and button clicks. pointerStage empties the
 * queue and sends each press to down, then adds the pull of held arrows and the stick for this
 * frame. Arrows either pull a launch through aimBy or step the focus through moveFocus, as aimMode
 * decides. A pull lives in aiming_, pressedAt_ and pull_, and the focus is kept as a name, so
 * pointerStage checks both against the engine after the keys.
 */
#include "app/KeyControl.h"

#include <algorithm>
#include <array>

#include "app/AutoPlayer.h"
#include "content/InputTuning.h"
#include "platform/Engine.h"
#include "platform/UI.h"

namespace bb {

namespace {
using namespace tuning;

// Order matters for keyName, which returns the first match: Confirm is written as "enter", while
// "space" is only ever read.
constexpr std::array<std::pair<const char*, Key>, 8> kNames = {{{"escape", Key::Escape},
                                                                {"enter", Key::Confirm},
                                                                {"space", Key::Confirm},
                                                                {"up", Key::Up},
                                                                {"down", Key::Down},
                                                                {"left", Key::Left},
                                                                {"right", Key::Right},
                                                                {"tab", Key::Next}}};

// Buttons that wait for the player, in the order Confirm looks for them when nothing has the focus.
// While one shows, the arrow keys move the focus instead of aiming.
constexpr std::array<const char*, 5> kMainButtons = {"Resume", "NextLevel", "Retry", "Play", "SettingsClose"};

Vec2 direction(Key k) {
  switch (k) {
    case Key::Up:
      return {0.0f, 1.0f};
    case Key::Down:
      return {0.0f, -1.0f};
    case Key::Left:
      return {-1.0f, 0.0f};
    case Key::Right:
      return {1.0f, 0.0f};
    default:
      return {0.0f, 0.0f};
  }
}
}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
  for (const auto& [n, k] : kNames) {
    if (name == n) {
      return k;
    }
  }
  return std::nullopt;
}

// Every Key has a row today, so "?" is left for one added to the enum alone; keyFromName would not
// read it back.
const char* keyName(Key key) {
  for (const auto& [n, k] : kNames) {
    if (k == key) {
      return n;
    }
  }
  return "?";
}

void KeyControl::keyDown(Key key) { queue_.emplace_back(key, true); }
void KeyControl::keyUp(Key key) { queue_.emplace_back(key, false); }

// Buttons without a UIRect are left out because the sort below reads that component unchecked.
std::vector<Entity*> KeyControl::focusable() const {
  std::vector<Entity*> out;
  for (Button* b : engine_.scene().componentsOf<Button>()) {
    if (b->entity().get<UIRect>()) {
      out.push_back(&b->entity());
    }
  }
  // Reading order: top to bottom, then left to right.
  std::stable_sort(out.begin(), out.end(), [](Entity* a, Entity* b) {
    const Vec2 pa = a->get<UIRect>()->center, pb = b->get<UIRect>()->center;
    // y points up, so the larger y comes first.
    return pa.y != pb.y ? pa.y > pb.y : pa.x < pb.x;
  });
  return out;
}

// Any main button on show turns aiming off, even during a pull. The launcher's position is not
// needed here, only whether there is one.
bool KeyControl::aimMode() const {
  for (const char* name : kMainButtons) {
    for (Button* b : engine_.scene().componentsOf<Button>()) {
      if (b->entity().name() == name) {
        return false;
      }
    }
  }
  Vec2 px;
  return readyLauncher(engine_, px) != nullptr || aiming_;
}

void KeyControl::moveFocus(int step) {
  const std::vector<Entity*> list = focusable();
  if (list.empty()) {
    focus_.clear();
    return;
  }
  auto it = std::find_if(list.begin(), list.end(), [&](Entity* e) { return e->name() == focus_; });
  // With no current focus, a step forward lands on the first button and a step back on the last:
  // of three, -1 + 1 + 3 gives 0 and 0 - 1 + 3 gives 2. Adding the size keeps the remainder from
  // going negative.
  int at = it == list.end() ? (step > 0 ? -1 : 0) : int(it - list.begin());
  at = (at + step + int(list.size())) % int(list.size());
  focus_ = list[size_t(at)]->name();
}

void KeyControl::aimBy(Vec2 ref) {
  if (!aiming_) {
    if (engine_.pointerHeld()) {
      return;  // the mouse or a finger has the pointer
    }
    Vec2 px;
    if (!readyLauncher(engine_, px)) {
      return;
    }
    // The first pull presses the pointer on the launcher, and later ones only move it.
    aiming_ = true;
    pressedAt_ = px;
    pull_ = Vec2(0.0f);
    engine_.pointerPress(px);
  }
  pull_ += ref;
  const float len = glm::length(pull_);
  if (len > kKeyAimMax) {
    // Shortens the pull to kKeyAimMax but keeps its direction, so holding a key at the limit can
    // still turn the aim.
    pull_ *= kKeyAimMax / len;
  }
  // Measured from the press point each time, with the scale turning reference pixels into screen
  // pixels.
  engine_.pointerMove(pressedAt_ + pull_ * UiLayout::fit(engine_.screenSize()).scale);
}

void KeyControl::down(Key key) {
  switch (key) {
    case Key::Escape:
      // The first button that takes the click ends the search, so an open settings panel closes
      // before the game resumes.
      for (const char* name : {"SettingsClose", "Resume", "Pause"}) {
        if (engine_.clickButton(name)) {
          return;
        }
      }
      return;
    case Key::Confirm:
      if (aiming_) {
        aiming_ = false;
        engine_.pointerRelease(engine_.pointerPosition());
        return;
      }
      if (!focus_.empty() && engine_.clickButton(focus_)) {
        return;
      }
      for (const char* name : kMainButtons) {
        if (engine_.clickButton(name)) {
          return;
        }
      }
      return;
    case Key::Next:
      moveFocus(1);
      return;
    default:
      if (aimMode()) {
        focus_.clear();
        aimBy(direction(key) * kKeyAimStep);
      } else {
        moveFocus(key == Key::Up || key == Key::Left ? -1 : 1);
      }
      return;
  }
}

void KeyControl::pointerStage() {
  // Taken out first, so a key queued by onKey or by a click waits for the next frame instead of
  // changing the list being walked.
  auto queue = std::move(queue_);
  queue_.clear();
  for (auto [key, isDown] : queue) {
    if (onKey) {
      onKey(key, isDown);
    }
    held_[size_t(key)] = isDown;
    if (isDown) {
      down(key);
    }
  }
  // A focus whose button went away is dropped, so Confirm falls back to the main button.
  if (!focus_.empty()) {
    bool shown = false;
    for (Button* b : engine_.scene().componentsOf<Button>()) {
      shown |= b->entity().name() == focus_;
    }
    if (!shown) {
      focus_.clear();
    }
  }
  if (aiming_ && !engine_.pointerHeld()) {
    aiming_ = false;  // the launch went away under the pull
  }
  // Reported on change only; toldStick_ follows even when nobody listens.
  if (stick_ != toldStick_ && onStick) {
    onStick(stick_);
  }
  toldStick_ = stick_;
  // Stick and arrows add up, and opposite arrows cancel out.
  Vec2 v = stick_;
  for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right}) {
    if (held_[size_t(k)]) {
      v += direction(k);
    }
  }
  if (v != Vec2(0.0f) && (aiming_ || aimMode())) {
    aimBy(v * kKeyAimSpeed * float(engine_.time().unscaledDeltaTime));
  }
}

}  // namespace bb
