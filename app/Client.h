#pragma once
// The windowed client: a Session played in an SDL window with drawing, pointer input, sound and
// rumble. See Client.cpp for the loop.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Math.h"
#include "platform/render/Font.h"

union SDL_Event;

namespace bb {

class Prefs;
class Session;
class KeyControl;

// Runs the session in a window until it finishes or the window is closed; returns the exit code.
int runWindowed(Session& session);

// What the UI font needs beyond its own set: every glyph of every catalogue (or only of language
// `only`, by its code) and language name, and the Japanese font that draws those it has not.
render::FontExtras catalogueFontExtras(std::string_view only = {});

// The scene scale the player pinned: --render-scale (`option`: a scale, or 0 to let the window
// choose), else the preferences' RenderScale in percent (absent or 0: the window chooses).
// Nothing when the window chooses. A RenderScale outside 50..100 is named in `warning`, and then
// the window chooses.
std::optional<float> pinnedRenderScale(std::optional<float> option, const Prefs& prefs, std::string& warning);

// What a key asks of the window itself rather than of the game.
enum class WindowAction : std::uint8_t { None, ToggleFullscreen, ToggleFrameTimes };

// Keyboard and game controllers as the game's keys: Esc, Enter / Space, the arrows and Tab; a
// controller's A (confirm), B and Start (back / pause), d-pad (arrows) and left stick (aim).
// F11 and Alt+Enter toggle fullscreen, F3 the frame-time readout. Key repeats are dropped: a held key keeps acting by
// itself.
class KeyInput {
 public:
  WindowAction handle(const SDL_Event& event, KeyControl& keys);

 private:
  Vec2 stick_{0.0f};
};

// Where pointer events go: the engine in the game, a recorder in tests.
class PointerSink {
 public:
  virtual ~PointerSink() = default;
  virtual void press(Vec2 pixels) = 0;
  virtual void move(Vec2 pixels) = 0;
  virtual void release(Vec2 pixels) = 0;
};

// Mouse and touch as one pointer, in drawable pixels with y up and the origin at the bottom left.
// The left mouse button and the first finger down each own the pointer until they let go; while one
// owns it the other is ignored, and so are the mouse events SDL makes up from touches.
class PointerInput {
 public:
  // The window's size in screen coordinates and its drawable's in pixels (larger on high-DPI).
  void setSizes(Vec2 window, Vec2 drawable);
  // Hands one SDL event on; true when it was a pointer event (used or deliberately dropped).
  bool handle(const SDL_Event& event, PointerSink& sink);
  bool held() const { return owner_ != Owner::None; }
  // Releases a mouse press at its last position when the button is found up without the window
  // having seen it go (it was let go while the window had lost focus).
  void releaseIfLetGo(bool buttonDown, PointerSink& sink);

  Vec2 fromWindow(float x, float y) const;
  Vec2 fromTouch(float normalisedX, float normalisedY) const;

 private:
  enum class Owner : std::uint8_t { None, Mouse, Touch };
  Owner owner_ = Owner::None;
  std::int64_t finger_ = 0;
  Vec2 last_{0.0f};
  Vec2 window_{540.0f, 960.0f};
  Vec2 drawable_{540.0f, 960.0f};
};

}  // namespace bb
