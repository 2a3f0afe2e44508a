// The windowed client loop. Each pass: take the window's events (pointer events are queued to the
// engine, which handles them at its pointer stage), run one engine frame of the real time since the
// previous one (the engine clamps a long stall; with --autoplay, exactly 1/fps), let the engine's
// draw stage draw the scene, save the screenshot when its game time has come, play the sounds of
// what happened, swap. Losing focus or minimising stops the frames and shows the last one dimmed;
// on resume the clock restarts from that moment, so the game goes on exactly where it stopped.
#include "app/Client.h"

#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#define BB_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BB_LEAK_CHECKED 1
#endif
#endif
#if BB_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/Audio.h"
#include "app/DisplayWatch.h"
#include "app/FrameTimes.h"
#include "app/KeyControl.h"
#include "app/SceneDraw.h"
#include "app/Session.h"
#include "app/StopSignal.h"
#include "app/WindowIcon.h"
#include "app/WindowPlace.h"
#include "content/InputTuning.h"
#include "flow/SharedState.h"
#include "platform/UI.h"
#include "platform/render/MainLoop.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace bb {

// ---------------------------------------------------------------- pointer

void PointerInput::setSizes(Vec2 window, Vec2 drawable) {
  window_ = glm::max(window, Vec2(1.0f));
  drawable_ = glm::max(drawable, Vec2(1.0f));
}

Vec2 PointerInput::fromWindow(float x, float y) const {
  const Vec2 k = drawable_ / window_;
  return Vec2(x * k.x, drawable_.y - y * k.y);
}

Vec2 PointerInput::fromTouch(float nx, float ny) const { return Vec2(nx * drawable_.x, (1.0f - ny) * drawable_.y); }

bool PointerInput::handle(const SDL_Event& e, PointerSink& sink) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) {
        return true;  // made up from a touch we already have
      }
      if (e.button.button != SDL_BUTTON_LEFT) {
        return true;
      }
      last_ = fromWindow(float(e.button.x), float(e.button.y));
      if (e.type == SDL_MOUSEBUTTONDOWN && owner_ == Owner::None) {
        owner_ = Owner::Mouse;
        sink.press(last_);
      } else if (e.type == SDL_MOUSEBUTTONUP && owner_ == Owner::Mouse) {
        owner_ = Owner::None;
        sink.release(last_);
      }
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) {
        return true;
      }
      if (owner_ == Owner::Mouse) {
        last_ = fromWindow(float(e.motion.x), float(e.motion.y));
        sink.move(last_);
      }
      return true;
    case SDL_FINGERDOWN:
      if (owner_ != Owner::None) {
        return true;  // only the first finger drives the pointer
      }
      owner_ = Owner::Touch;
      finger_ = e.tfinger.fingerId;
      last_ = fromTouch(e.tfinger.x, e.tfinger.y);
      sink.press(last_);
      return true;
    case SDL_FINGERMOTION:
      if (owner_ == Owner::Touch && e.tfinger.fingerId == finger_) {
        last_ = fromTouch(e.tfinger.x, e.tfinger.y);
        sink.move(last_);
      }
      return true;
    case SDL_FINGERUP:
      if (owner_ == Owner::Touch && e.tfinger.fingerId == finger_) {
        owner_ = Owner::None;
        last_ = fromTouch(e.tfinger.x, e.tfinger.y);
        sink.release(last_);
      }
      return true;
    default:
      return false;
  }
}

void PointerInput::releaseIfLetGo(bool buttonDown, PointerSink& sink) {
  if (owner_ != Owner::Mouse || buttonDown) {
    return;
  }
  owner_ = Owner::None;
  sink.release(last_);
}

// ---------------------------------------------------------------- keys

WindowAction KeyInput::handle(const SDL_Event& e, KeyControl& keys) {
  auto send = [&](Key k, bool down) { down ? keys.keyDown(k) : keys.keyUp(k); };
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      const SDL_Keycode sym = e.key.keysym.sym;
      const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
      if (sym == SDLK_F11 || (enter && (e.key.keysym.mod & KMOD_ALT))) {
        return down && !e.key.repeat ? WindowAction::ToggleFullscreen : WindowAction::None;
      }
      if (sym == SDLK_F3) {
        return down && !e.key.repeat ? WindowAction::ToggleFrameTimes : WindowAction::None;
      }
      if (down && e.key.repeat) {
        return WindowAction::None;
      }
      if (enter || sym == SDLK_SPACE) {
        send(Key::Confirm, down);
      } else if (sym == SDLK_ESCAPE) {
        send(Key::Escape, down);
      } else if (sym == SDLK_UP) {
        send(Key::Up, down);
      } else if (sym == SDLK_DOWN) {
        send(Key::Down, down);
      } else if (sym == SDLK_LEFT) {
        send(Key::Left, down);
      } else if (sym == SDLK_RIGHT) {
        send(Key::Right, down);
      } else if (sym == SDLK_TAB) {
        send(Key::Next, down);
      }
      return WindowAction::None;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A:
          send(Key::Confirm, down);
          break;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_START:
          send(Key::Escape, down);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
          send(Key::Up, down);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
          send(Key::Down, down);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
          send(Key::Left, down);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
          send(Key::Right, down);
          break;
        default:
          break;
      }
      return WindowAction::None;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const float v = float(e.caxis.value) / 32767.0f;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        stick_.x = v;
      } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        stick_.y = -v;  // SDL's y points down
      } else {
        return WindowAction::None;
      }
      const float len = glm::length(stick_);
      keys.setStick(len <= tuning::kStickDeadZone
                        ? Vec2(0.0f)
                        : stick_ / len *
                              std::min(1.0f, (len - tuning::kStickDeadZone) / (1.0f - tuning::kStickDeadZone)));
      return WindowAction::None;
    }
    default:
      return WindowAction::None;
  }
}

namespace {

// The window's pointer goes to the engine through the session, which records it.
class SessionSink final : public PointerSink {
 public:
  explicit SessionSink(Session& s) : session_(s) {}
  void press(Vec2 p) override { session_.pointerPress(p); }
  void move(Vec2 p) override { session_.pointerMove(p); }
  void release(Vec2 p) override { session_.pointerRelease(p); }

 private:
  Session& session_;
};

// ---------------------------------------------------------------- rumble

// The heavy tap on the first game controller that rumbles, else the first haptic device.
class Rumble {
 public:
  ~Rumble() { closeAll(); }
  // Every controller is kept open: only open ones send their buttons and sticks.
  void reopen() {
    closeAll();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_IsGameController(i)) {
        if (SDL_GameController* c = SDL_GameControllerOpen(i)) {
          pads_.push_back(c);
        }
      }
    }
    pad_ = pads_.empty() ? nullptr : pads_.front();
    if (pad_) {
      return;
    }
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
      haptic_ = SDL_HapticOpen(i);
      if (haptic_ && SDL_HapticRumbleInit(haptic_) != 0) {
        SDL_HapticClose(haptic_);
        haptic_ = nullptr;
      }
    }
  }
  void tap() {
    constexpr Uint32 kMs = 75;
    if (pad_) {
      SDL_GameControllerRumble(pad_, 0xC000, 0xFFFF, kMs);
    } else if (haptic_) {
      SDL_HapticRumblePlay(haptic_, 1.0f, kMs);
    }
  }

 private:
  void closeAll() {
    for (SDL_GameController* c : pads_) {
      SDL_GameControllerClose(c);
    }
    pads_.clear();
    if (haptic_) {
      SDL_HapticClose(haptic_);
    }
    pad_ = nullptr;
    haptic_ = nullptr;
  }
  std::vector<SDL_GameController*> pads_;
  SDL_GameController* pad_ = nullptr;  // the first, which rumbles
  SDL_Haptic* haptic_ = nullptr;
};

// Shown while the window is in the background. A level in play was paused under its own pause
// panel, which Resume ends; anything else goes on by itself once the window has the focus again.
// The line says which.
// The frame-time readout in the top left corner.
void frameTimesOverlay(render::Ui& ui, const FrameTimes& times, const render::Window& window) {
  render::TextStyle st;
  st.outlineColor = Vec4(0.06f, 0.08f, 0.22f, 1.0f);
  st.outlineWidth = 4.0f;
  const std::string line = times.label() + (window.software() ? "  (software GL)" : "");
  const float size = 34.0f;
  ui.text(line, Vec2(40.0f + 0.5f * ui.measureText(line, size), 1880.0f), size, Vec4(1.0f, 1.0f, 0.6f, 1.0f), st);
}

void pausedOverlay(render::Ui& ui, bool underPausePanel) {
  ui.rect(render::Rect{Vec2(-2000.0f), Vec2(6000.0f)}, Vec4(0.02f, 0.03f, 0.1f, 0.55f));
  render::TextStyle st;
  st.outlineColor = Vec4(0.06f, 0.08f, 0.22f, 1.0f);
  st.outlineWidth = 0.1f * 120.0f;
  ui.text("PAUSED", Vec2(540.0f, 1000.0f), 120.0f, Vec4(1.0f), st);
  st.outlineWidth = 0.1f * 50.0f;
  ui.text(underPausePanel ? "COME BACK AND PRESS RESUME" : "BACK TO THIS WINDOW TO GO ON", Vec2(540.0f, 860.0f), 50.0f,
          Vec4(1.0f, 1.0f, 1.0f, 0.9f), st);
}

// The usable area of every display (without panels and docks), in SDL's display order.
std::vector<ScreenRect> usableAreas() {
  std::vector<ScreenRect> out;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 || SDL_GetDisplayBounds(i, &r) == 0) {
      out.push_back({r.x, r.y, r.w, r.h});
    }
  }
  return out;
}

// The display under the mouse pointer: where the player is looking when the game starts.
size_t pointerDisplay(const std::vector<ScreenRect>& usable) {
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  for (size_t i = 0; i < usable.size(); ++i) {
    if (onSomeDisplay({x, y, 1, 1}, std::span(&usable[i], 1))) {
      return i;
    }
  }
  return 0;
}

render::WindowOptions placed(render::WindowOptions wo, ScreenRect r) {
  wo.centred = false;
  wo.x = r.x;
  wo.y = r.y;
  wo.width = r.w;
  wo.height = r.h;
  return wo;
}

// A ring around the button the keys have focused.
void focusRing(render::Ui& ui, Engine& engine, const std::string& name) {
  if (name.empty()) {
    return;
  }
  for (Button* b : engine.scene().componentsOf<Button>()) {
    const UIRect* r = b->entity().get<UIRect>();
    if (!r || b->entity().name() != name) {
      continue;
    }
    render::RectStyle st;
    st.radius = 40.0f;
    st.outlineWidth = tuning::kFocusRingWidth;
    st.outlineColor = tuning::kFocusRingColor;
    ui.rect(render::Rect::centered(r->center, r->size + Vec2(3.0f * tuning::kFocusRingWidth)), Vec4(0.0f), st);
    return;
  }
}

}  // namespace

// ---------------------------------------------------------------- leaks

namespace {

// Under the leak checker, check before SDL unloads the GL driver: what the driver still holds is
// reachable now, but once the driver is unmapped it reads as leaked from an unknown module (and the
// checker has crashed walking the thread storage of the unmapped driver).
void quitSdl() {
#if BB_LEAK_CHECKED
  __lsan_do_leak_check();
#endif
  SDL_Quit();
}

}  // namespace

// ---------------------------------------------------------------- loop

int runWindowed(Session& session) {
  const Options& opts = session.options();
  Engine& engine = session.engine();
  // Touches arrive as touches; the mouse events SDL would make up from them are dropped anyway.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "bounce-brawl: cannot start SDL: %s\n", SDL_GetError());
    return 1;
  }
  // SDL falls back on a driver that shows nothing; without a display the game says what to do instead.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (!chosen || !*chosen) && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    std::fprintf(stderr,
                 "bounce-brawl: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); to play without a "
                 "window: bounce-brawl --headless --autoplay --until outcome\n");
    quitSdl();
    return 2;
  }
  DisplayWatch displayWatch(session, driver);
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // without them there is simply no rumble
  SDL_InitSubSystem(SDL_INIT_HAPTIC);

  std::string error;
  render::WindowOptions wo;
  wo.width = int(opts.size.x);
  wo.height = int(opts.size.y);
  // Without --size the window goes where the player left it, else it fits the display it opens on.
  const bool remember = !opts.sizeGiven;
  const std::vector<ScreenRect> usable = usableAreas();
  const ScreenRect openOn = usable.empty() ? ScreenRect{0, 0, wo.width, wo.height} : usable[pointerDisplay(usable)];
  bool fitted = false;
  if (remember) {
    const WindowPrefs saved = loadWindowPrefs(engine.prefs());
    ScreenRect r;
    if (saved.place && onSomeDisplay(*saved.place, usable)) {
      r = *saved.place;
    } else {
      r = fitWindow(openOn);
      fitted = true;
    }
    wo = placed(wo, r);
    wo.fullscreen = saved.fullscreen;
  }
  auto window = render::Window::open(wo, error);
  if (!window) {
    std::fprintf(stderr, "bounce-brawl: %s\n", error.c_str());
    quitSdl();
    return 1;
  }
  setWindowIcon(window->sdl());
  if (fitted) {
    // The frame is known once the window is up; fit again so the title bar stays on the screen.
    WindowFrame f;
    if (SDL_GetWindowBordersSize(window->sdl(), &f.top, &f.left, &f.bottom, &f.right) == 0 &&
        f.top + f.left + f.bottom + f.right > 0) {
      const ScreenRect r = fitWindow(openOn, f);
      SDL_SetWindowSize(window->sdl(), r.w, r.h);
      SDL_SetWindowPosition(window->sdl(), r.x, r.y);
    }
  }
  bool fullscreen = wo.fullscreen;
  ScreenRect windowed{wo.x, wo.y, wo.width, wo.height};  // the place to remember, kept out of fullscreen
  int exitCode = 0;
  {
    render::Renderer renderer;
    render::RendererOptions ro;
    // The baked font atlas is kept beside the preferences, so later starts skip the bake.
    if (const auto& prefsFile = engine.prefs().path(); !prefsFile.empty()) {
      ro.fontCacheDir = prefsFile.parent_path() / "cache";
    }
    if (!renderer.init(error, ro)) {
      std::fprintf(stderr, "bounce-brawl: %s\n", error.c_str());
      window.reset();
      quitSdl();
      return 1;
    }
    Audio audio;
    if (!audio.open(error)) {
      std::fprintf(stderr, "bounce-brawl: playing without sound (%s)\n", error.c_str());
    }
    audio.setMusic(true);
    Rumble rumble;
    rumble.reopen();
    engine.haptics().device = [&rumble] { rumble.tap(); };

    SceneDraw scene;
    SoundCues cues;
    PointerInput pointer;
    SessionSink sink(session);
    auto sizes = [&] {
      int ww = 0, wh = 0, dw = 0, dh = 0;
      SDL_GetWindowSize(window->sdl(), &ww, &wh);
      window->drawableSize(dw, dh);
      pointer.setSizes(Vec2(float(ww), float(wh)), Vec2(float(dw), float(dh)));
      renderer.resize(dw, dh);
      if (dw > 0 && dh > 0) {
        engine.setScreenSize(Vec2(float(dw), float(dh)));
      }
    };
    sizes();
    KeyInput keyInput;
    FrameTimes frameTimes;
    bool showFrameTimes = opts.showFps;
    Uint64 lastPass = 0;
    engine.drawHook = [&] {
      scene.draw(engine, renderer, engine.time().deltaTime);
      focusRing(renderer.ui(), engine, session.keys().focused());
      if (showFrameTimes) {
        frameTimesOverlay(renderer.ui(), frameTimes, *window);
      }
      renderer.endFrame();
    };

    bool quit = false, minimised = false, unfocused = false, shot = false;
    const double frequency = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    // One pass per display frame; the driver decides who loops (a browser cannot block here).
    auto pass = [&]() -> bool {
      if (quit || session.finished() || stopSignal()) {
        return false;
      }
      const bool wasPaused = minimised || unfocused;
      SDL_Event ev;
      // Paused, the desktop waits for events; a browser's frames stop by themselves when hidden.
      bool any = wasPaused && render::kMainLoopReturns ? SDL_WaitEventTimeout(&ev, 100) != 0 : SDL_PollEvent(&ev) != 0;
      while (any) {
        if (ev.type == SDL_QUIT) {
          quit = true;
        }
        if (ev.type == SDL_WINDOWEVENT) {
          switch (ev.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:  // also a browser tab put in the background
              minimised = true;
              break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
              minimised = false;
              break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
              unfocused = true;
              break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
              unfocused = false;
              break;
            default:
              break;
          }
        }
        if (ev.type == SDL_APP_WILLENTERBACKGROUND) {
          minimised = true;
        }
        if (ev.type == SDL_APP_DIDENTERFOREGROUND) {
          minimised = false;
        }
        if (ev.type == SDL_CONTROLLERDEVICEADDED || ev.type == SDL_CONTROLLERDEVICEREMOVED) {
          rumble.reopen();
        }
        // A trackpad reports fingers too, in its own coordinates; the mouse events it makes count.
        const bool trackpad = (ev.type == SDL_FINGERDOWN || ev.type == SDL_FINGERMOTION || ev.type == SDL_FINGERUP) &&
                              SDL_GetTouchDeviceType(ev.tfinger.touchId) != SDL_TOUCH_DEVICE_DIRECT;
        const WindowAction action = minimised || unfocused ? WindowAction::None : keyInput.handle(ev, session.keys());
        if (action == WindowAction::ToggleFrameTimes) {
          showFrameTimes = !showFrameTimes;
        }
        if (action == WindowAction::ToggleFullscreen) {
          fullscreen = !fullscreen;
          SDL_SetWindowFullscreen(window->sdl(), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        }
        if (!(minimised || unfocused) && !trackpad) {
          const bool wasHeld = pointer.held();
          pointer.handle(ev, sink);
          // A press that lands on a button gets its tick; presses in the world have their own sounds.
          if ((ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_FINGERDOWN) && !wasHeld && pointer.held()) {
            const Vec2 at = ev.type == SDL_FINGERDOWN ? pointer.fromTouch(ev.tfinger.x, ev.tfinger.y)
                                                      : pointer.fromWindow(float(ev.button.x), float(ev.button.y));
            if (engine.buttonAt(at) && engine.state<SharedState>().MenuManager.soundon != 0) {
              audio.play(Sound::Click, 0.6f);
            }
          }
        }
        any = SDL_PollEvent(&ev) != 0;
      }
      sizes();
      if (!fullscreen && !minimised) {
        SDL_GetWindowPosition(window->sdl(), &windowed.x, &windowed.y);
        SDL_GetWindowSize(window->sdl(), &windowed.w, &windowed.h);
      }
      const bool paused = minimised || unfocused;
      if (paused) {
        audio.setMuted(true);
        // Leaving the window in play pauses the level as its pause button would, so coming back
        // finds it waiting under its panel rather than running on by surprise.
        if (!wasPaused) {
          engine.clickButton("Pause");
        }
        if (!minimised && renderer.width() > 0) {
          scene.draw(engine, renderer, 0.0f);
          const Entity* panel = engine.scene().findByName("PausePanel");
          pausedOverlay(renderer.ui(), panel && panel->activeInHierarchy());
          renderer.endFrame();
          window->swap();
        }
        return true;
      }
      if (wasPaused) {
        // Back from a pause: no time passed for the game, and a button let go meanwhile is let go now.
        last = SDL_GetPerformanceCounter();
        lastPass = 0;  // the pause is no frame
        pointer.releaseIfLetGo((SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0, sink);
      }
      const Uint64 now = SDL_GetPerformanceCounter();
      if (lastPass) {
        frameTimes.add(double(now - lastPass) / frequency);
      }
      lastPass = now;
      // The built-in player's runs are reproducible: each frame is 1/fps of game time, whatever the
      // display does; a person plays on the real clock.
      const double dt = opts.autoplay ? 1.0 / opts.fps : double(now - last) / frequency;
      last = now;
      session.frame(dt);

      const bool soundOn = engine.state<SharedState>().MenuManager.soundon != 0;
      audio.setMuted(!soundOn);
      for (const Cue& c : cues.observe(engine)) {
        if (soundOn) {
          audio.play(c.sound, c.gain);
        }
      }

      if (!opts.screenshot.empty() && !shot && opts.screenshotAt && engine.time().time + 1e-9 >= *opts.screenshotAt) {
        shot = true;
        if (renderer.screenshot(opts.screenshot, error)) {
          std::fprintf(stderr, "bounce-brawl: screenshot %s at %.2f s\n", opts.screenshot.c_str(), engine.time().time);
        } else {
          std::fprintf(stderr, "bounce-brawl: %s\n", error.c_str());
          exitCode = 1;
        }
      }
      window->swap();
      // Without a working vsync (a virtual display) do not spin faster than 120 frames a second.
      const double spent = double(SDL_GetPerformanceCounter() - now) / frequency;
      if (render::kMainLoopReturns && spent < 1.0 / 120.0) {
        SDL_Delay(Uint32((1.0 / 120.0 - spent) * 1000.0));
      }
      return true;
    };
    render::runMainLoop(pass, [&] {
      if (remember) {
        saveWindowPrefs(engine.prefs(), windowed, fullscreen);
      }
      if (session.options().autoplay || session.options().untilOutcome) {
        session.summary();
      }
      if (opts.showFps && frameTimes.frames() > 0) {
        std::fprintf(stderr, "bounce-brawl: frame time %.2f ms mean, %.2f ms worst over %llu frames (%s, MSAA %d)\n",
                     frameTimes.runMeanMs(), frameTimes.runWorstMs(),
                     static_cast<unsigned long long>(frameTimes.frames()), window->renderer().c_str(),
                     window->samples());
      }
      session.close();  // where the loop never returns (the browser), this is the end of the run
    });
    engine.drawHook = nullptr;
    engine.haptics().device = nullptr;
    audio.close();
  }
  window.reset();
  quitSdl();
  const int code = session.close();
  if (stopSignal()) {
    return reportStop();
  }
  return code != 0 ? code : exitCode;
}

}  // namespace bb
