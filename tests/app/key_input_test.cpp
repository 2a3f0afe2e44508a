// Keys and game controllers as SDL events (no device needed) through KeyInput into the game: a
// full launch without a pointer ends in the trace, buttons take the focus, Esc closes a panel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/Client.h"
#include "app/KeyControl.h"
#include "app/Session.h"
#include "platform/Engine.h"

namespace bb {
namespace {

// The event starts zeroed, so fields a test leaves alone read as 0, and the defaults describe a
// fresh press with no modifier held.
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint16 mod = 0, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}
SDL_Event pad(Uint32 type, Uint8 button) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.button = button;
  return e;
}
SDL_Event axis(Uint8 which, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = which;
  e.caxis.value = value;
  return e;
}

// A headless session fed SDL events at chosen game times.
struct Play {
  // The session writes to these streams while it runs, so they are declared before it and
  // destroyed after it.
  std::ostringstream out, err;
  std::unique_ptr<Session> session;
  KeyInput input;
  explicit Play(const std::string& name) {
    Options o;
    o.headless = true;
    o.seed = 4;
    // The trace goes to `out`, where launched() and the tests look for its records.
    o.trace = "-";
    o.prefs = (std::filesystem::temp_directory_path() / ("bb-keys-" + name + ".json")).string();
    // Settings left by an earlier run would change the start, so each test names its own file and
    // begins without one.
    std::filesystem::remove(o.prefs);
    session = std::make_unique<Session>(o, out, err);
    // ASSERT_TRUE returns from its function and cannot be used in a constructor; a failed init is
    // recorded and the test goes on.
    EXPECT_TRUE(session->init());
  }
  void until(double t) {
    // Counts game time, not frames: it stops on the first frame at or past t, and runs none when t
    // has already passed.
    while (session->engine().time().time < t) {
      session->frame(1.0 / 60.0);
    }
  }
  WindowAction send(const SDL_Event& e) { return input.handle(e, session->keys()); }
  // Searches the whole trace so far, so once true it stays true.
  bool launched() const { return out.str().find("\"tag\":\"Player2\"") != std::string::npos; }
};

TEST(KeyInput, AKeyboardLaunchFromPlayToTheFlight) {
  Play p("keyboard");
  p.until(3.3);
  p.send(key(SDL_KEYDOWN, SDLK_RETURN));  // PLAY, the main button
  p.send(key(SDL_KEYUP, SDLK_RETURN));
  p.until(4.0);
  p.send(key(SDL_KEYDOWN, SDLK_DOWN));
  p.until(4.05);
  EXPECT_TRUE(p.session->keys().aiming());
  EXPECT_TRUE(p.session->engine().pointerHeld()) << "the pull is a drag, so the arc shows";
  p.send(key(SDL_KEYDOWN, SDLK_DOWN, 0, 1));  // a repeat adds nothing
  p.until(4.8);
  // No frame runs between this release and Space; the check between them shows that the pull
  // alone, held for about 0.8 s, launched nothing.
  p.send(key(SDL_KEYUP, SDLK_DOWN));
  EXPECT_FALSE(p.launched());
  p.send(key(SDL_KEYDOWN, SDLK_SPACE));
  p.until(5.2);
  EXPECT_FALSE(p.session->engine().pointerHeld());
  EXPECT_TRUE(p.launched()) << p.out.str().substr(0, 2000);
}

TEST(KeyInput, AControllerLaunchWithTheStickAndA) {
  Play p("pad");
  p.until(3.3);
  p.send(pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A));
  p.send(pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A));
  p.until(4.0);
  // 2000 of 32767 is about 6 % of the stick's travel.
  p.send(axis(SDL_CONTROLLER_AXIS_LEFTY, 2000));  // inside the dead zone: nothing
  p.until(4.1);
  EXPECT_FALSE(p.session->keys().aiming());
  p.send(axis(SDL_CONTROLLER_AXIS_LEFTY, 32767));  // full down
  p.until(5.0);
  // The stick is centred before A is pressed, with no frame between, and the shot must still go
  // off.
  p.send(axis(SDL_CONTROLLER_AXIS_LEFTY, 0));
  p.send(pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A));
  p.until(5.4);
  EXPECT_TRUE(p.launched());
}

TEST(KeyInput, FocusMovesOverTheShownButtonsAndEscClosesThePanel) {
  Play p("focus");
  p.until(3.3);
  auto& keys = p.session->keys();
  p.send(key(SDL_KEYDOWN, SDLK_TAB));
  p.until(3.35);
  EXPECT_EQ(keys.focused(), "Settings") << "reading order: the gear is above PLAY";
  p.send(key(SDL_KEYDOWN, SDLK_DOWN));
  p.until(3.4);
  EXPECT_EQ(keys.focused(), "Play");
  // Up takes the focus back from Play to Settings. Space follows without a frame between, so the
  // focus has to move as the event is handled, not on the next frame.
  p.send(key(SDL_KEYDOWN, SDLK_UP));
  p.send(key(SDL_KEYDOWN, SDLK_SPACE));  // presses the focused gear, not PLAY
  p.until(3.45);
  EXPECT_NE(p.out.str().find("\"click\",\"name\":\"Settings\""), std::string::npos);
  EXPECT_EQ(p.out.str().find("\"name\":\"Play\""), std::string::npos);
  // Esc shows in the trace as a click on the panel's close button.
  p.send(key(SDL_KEYDOWN, SDLK_ESCAPE));
  p.until(3.5);
  EXPECT_NE(p.out.str().find("\"click\",\"name\":\"SettingsClose\""), std::string::npos);
}

TEST(KeyInput, F11AndAltEnterToggleFullscreenAndTouchNothingElse) {
  // No frame is run here: the returned action alone is checked.
  Play p("fullscreen");
  EXPECT_EQ(p.send(key(SDL_KEYDOWN, SDLK_F11)), WindowAction::ToggleFullscreen);
  EXPECT_EQ(p.send(key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT)), WindowAction::ToggleFullscreen);
  EXPECT_EQ(p.send(key(SDL_KEYDOWN, SDLK_F11, 0, 1)), WindowAction::None) << "a held F11 toggles once";
  // Without Alt, Return asks nothing of the window.
  EXPECT_EQ(p.send(key(SDL_KEYDOWN, SDLK_RETURN)), WindowAction::None);
  EXPECT_EQ(p.send(key(SDL_KEYDOWN, SDLK_F3)), WindowAction::ToggleFrameTimes);
  EXPECT_EQ(p.send(key(SDL_KEYDOWN, SDLK_F3, 0, 1)), WindowAction::None) << "a held F3 toggles once";
  EXPECT_EQ(p.send(key(SDL_KEYUP, SDLK_F3)), WindowAction::None);
}

}  // namespace
}  // namespace bb
