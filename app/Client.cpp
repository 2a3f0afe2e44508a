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
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Audio.h"
#include "app/DisplayWatch.h"
#include "app/FrameRest.h"
#include "app/FrameTimes.h"
#include "app/KeyControl.h"
#include "app/SceneDraw.h"
#include "app/Session.h"
#include "app/StopSignal.h"
#include "app/WindowIcon.h"
#include "app/WindowPlace.h"
#include "content/InputTuning.h"
#include "content/Languages.h"
#include "content/RenderTuning.h"
#include "content/Tuning.h"
#include "flow/Outcome.h"
#include "flow/Settings.h"
#include "flow/SharedState.h"
#include "platform/Catalogue.h"
#include "platform/Engine.h"
#include "platform/Printable.h"
#include "platform/UI.h"
#include "platform/render/Font.h"
#include "platform/render/MainLoop.h"
#include "platform/render/Page.h"
#include "platform/render/RenderScale.h"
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

// Every language can be picked in the settings at any time, so the atlas holds the glyphs of all
// their catalogues and names; the Japanese font draws those the UI font has not. With `only`, the
// catalogue of that language alone (and every name, for the language row).
render::FontExtras catalogueFontExtras(std::string_view only) {
  render::FontExtras extras;
  for (const LanguageEntry& l : languages()) {
    extras.glyphs += render::decodeUtf8(l.name);
    if (!only.empty() && l.code != only) {
      continue;
    }
    const Catalogue catalogue = Catalogue::parse(l.po);
    for (const auto& [id, str] : catalogue.messages()) {
      extras.glyphs += render::decodeUtf8(str);
    }
  }
  std::sort(extras.glyphs.begin(), extras.glyphs.end());
  extras.glyphs.erase(std::unique(extras.glyphs.begin(), extras.glyphs.end()), extras.glyphs.end());
  extras.fallback = japaneseFont();
  return extras;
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
    render::page::vibrate(int(kMs));  // a phone's browser; nothing on the desktop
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

// The frame-time readout in the top left corner, with the scene scale when it is below 1.
void frameTimesOverlay(render::Ui& ui, const FrameTimes& times, const render::Window& window, float sceneScale) {
  render::TextStyle st;
  st.outlineColor = Vec4(0.06f, 0.08f, 0.22f, 1.0f);
  st.outlineWidth = 4.0f;
  std::string line = times.label() + (window.software() ? "  (software GL)" : "");
  if (sceneScale < 1.0f) {
    line += "  scene " + std::to_string(std::lround(sceneScale * 100.0f)) + "%";
  }
  const float size = 34.0f;
  ui.text(line, Vec2(40.0f + 0.5f * ui.measureText(line, size), 1880.0f), size, Vec4(1.0f, 1.0f, 0.6f, 1.0f), st);
}

// Shown while the window is in the background. A level in play was paused under its own pause
// panel, which Resume ends; anything else goes on by itself once the window has the focus again.
// The line says which.
void pausedOverlay(render::Ui& ui, const Translation& tr, bool underPausePanel) {
  ui.rect(render::Rect{Vec2(-2000.0f), Vec2(6000.0f)}, Vec4(0.02f, 0.03f, 0.1f, 0.55f));
  render::TextStyle st;
  st.outlineColor = Vec4(0.06f, 0.08f, 0.22f, 1.0f);
  st.outlineWidth = 0.1f * 120.0f;
  ui.text(tr.tr(N_("PAUSED")), Vec2(540.0f, 1000.0f), 120.0f, Vec4(1.0f), st);
  st.outlineWidth = 0.1f * 50.0f;
  const std::string_view line =
      tr.tr(underPausePanel ? N_("COME BACK AND PRESS RESUME") : N_("BACK TO THIS WINDOW TO GO ON"));
  // Shrunk where a language's line runs longer than the screen.
  const float size = std::min(50.0f, 50.0f * tuning::kLabelWidth / std::max(1.0f, ui.measureText(line, 50.0f)));
  ui.text(line, Vec2(540.0f, 860.0f), size, Vec4(1.0f, 1.0f, 1.0f, 0.9f), st);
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
    ui.rect(render::Rect::centered(r->placedCenter(engine.screenSize()),
                                   r->shownSize() + Vec2(3.0f * tuning::kFocusRingWidth)),
            Vec4(0.0f), st);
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

namespace {

// The scene scale's steps and when to take them.
render::RenderScalePolicy scalePolicy() {
  return {std::vector<float>(std::begin(tuning::kRenderScaleSteps), std::end(tuning::kRenderScaleSteps)),
          tuning::kFrameBudget, tuning::kRenderScaleWindow, tuning::kRenderScaleRoom};
}

// The drawing, sound and input of a run: made once the window is up, gone before it closes.
struct Parts {
  render::Renderer renderer;
  Audio audio;
  Rumble rumble;
  SceneDraw scene;
  SoundCues cues;
  PointerInput pointer;
  std::optional<SessionSink> sink;
  KeyInput keyInput;
  FrameTimes frameTimes;
  FrameRest rest;
  render::RenderScaleChooser scale{scalePolicy()};
};

// What one windowed run holds; the steps below share it. Built in order: SDL, the window, then the
// drawing, sound and input parts, which go again before the window closes.
struct Run {
  explicit Run(Session& s) : session(s), opts(s.options()), engine(s.engine()) {}

  Session& session;
  const Options& opts;
  Engine& engine;
  std::optional<DisplayWatch> displayWatch;
  std::unique_ptr<render::Window> window;
  bool remember = false;  // the window's place and fullscreen go back to the preferences at the end
  bool fullscreen = false;
  bool windowManager = true;  // else the client carries out fullscreen itself
  ScreenRect windowed;        // the place to remember, kept out of fullscreen

  std::optional<Parts> parts;
  std::string atlasLanguage;  // the one language the font atlas holds; empty: all of them
  bool autoScale = false;     // the scene scale follows the frame times

  bool woke = false;  // an event came since the last frame: a resting window draws again
  bool drew = true;   // the last frame drew (else the shown frame stays, nothing to swap)
  bool quit = false, minimised = false, unfocused = false, shot = false, showFrameTimes = false;
  double frequency = 1.0;
  Uint64 last = 0;            // the game clock's last reading
  Uint64 lastPass = 0;        // the last frame's start, for the readout; 0 after a pause
  double frameSeconds = 0.0;  // the last frame's length; 0 for the first after a pause
  int exitCode = 0;
  std::string error;

  bool paused() const { return minimised || unfocused; }
};

// Starts SDL's video and checks there is a display to show the window on; 0, else the exit code.
int startSdl(Run& r) {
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
    // Set but out of reach is not the same as not set: say which.
    std::string why;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
      if (const char* v = SDL_getenv(name); v && *v) {
        why += std::string(why.empty() ? "" : ", ") + name + "=" + printable(v);
      }
    }
    why = why.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : why + " cannot be reached";
    std::fprintf(stderr,
                 "bounce-brawl: no display found (%s); to play without a window: bounce-brawl --headless --autoplay "
                 "--until outcome\n",
                 why.c_str());
    quitSdl();
    return 2;
  }
  r.displayWatch.emplace(r.session, driver);
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // without them there is simply no rumble
  SDL_InitSubSystem(SDL_INIT_HAPTIC);
  return 0;
}

// The window manager's frame, which it tells a moment after the window is mapped: waited for up to
// kFrameWait (a start without a window manager never waits). All zero when none came.
WindowFrame frameOf(SDL_Window* window, bool windowManager) {
  WindowFrame f;
  const Uint64 end = SDL_GetTicks64() + Uint64(tuning::kWindowFrameWaitMs);
  while (windowManager) {
    SDL_PumpEvents();  // the frame arrives as a property change; the events stay queued
    const int told = SDL_GetWindowBordersSize(window, &f.top, &f.left, &f.bottom, &f.right);
    if (told == 0 && f.top + f.left + f.bottom + f.right > 0) {
      break;
    }
    f = WindowFrame{};
    if (told != 0) {
      break;  // a driver that cannot tell a frame (a browser's canvas) never will
    }
    if (SDL_GetTicks64() >= end) {
      break;
    }
    SDL_Delay(5);
  }
  return f;
}

// Fullscreen on or off. Without a window manager nobody carries out SDL's request (the window would
// keep its size while SDL drew the display's), so the window itself covers its display and later
// goes back to `windowed`.
void setFullscreen(SDL_Window* window, bool on, bool windowManager, ScreenRect windowed) {
  if (windowManager) {
    SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  SDL_Rect b{windowed.x, windowed.y, windowed.w, windowed.h};
  if (on) {
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &b);
  }
  SDL_SetWindowSize(window, b.w, b.h);
  SDL_SetWindowPosition(window, b.x, b.y);
}

// Opens the window: with --size centred at that size, else where the player left it or fitted to
// the display under the pointer. False when it cannot (reported).
bool openWindow(Run& r) {
  render::WindowOptions wo;
  wo.width = int(r.opts.size.x);
  wo.height = int(r.opts.size.y);
  r.remember = !r.opts.sizeGiven;
  const std::vector<ScreenRect> usable = usableAreas();
  const ScreenRect openOn = usable.empty() ? ScreenRect{0, 0, wo.width, wo.height} : usable[pointerDisplay(usable)];
  bool fitted = false;
  if (r.remember) {
    const WindowPrefs saved = loadWindowPrefs(r.engine.prefs());
    ScreenRect place;
    if (saved.place && onSomeDisplay(*saved.place, usable)) {
      place = *saved.place;
    } else {
      place = fitWindow(openOn);
      fitted = true;
    }
    // A place larger than the displays or too small to play in is replaced at once, so one bad
    // value never locks the game out of its window.
    const bool unusable =
        saved.bad || (saved.place && !usable.empty() && (saved.place->w > openOn.w || saved.place->h > openOn.h));
    if (unusable) {
      saveWindowPrefs(r.engine.prefs(), place, saved.fullscreen);
    }
    wo = placed(wo, place);
  }
  // Fullscreen comes once the window is up and it is known who carries it out.
  const bool fullscreen = r.remember && loadWindowPrefs(r.engine.prefs()).fullscreen;
  r.window = render::Window::open(wo, r.error);
  if (!r.window) {
    std::fprintf(stderr, "bounce-brawl: %s\n", r.error.c_str());
    return false;
  }
  setWindowIcon(r.window->sdl());
  SDL_Window* w = r.window->sdl();
  r.windowManager = hasWindowManager(w);
  r.windowed = ScreenRect{wo.x, wo.y, wo.width, wo.height};
  if (const WindowFrame f = frameOf(w, r.windowManager && !wo.centred); f.top + f.left + f.bottom + f.right > 0) {
    // A fitted window is fitted again with its frame, so the title bar and the bottom edge stay on
    // the screen. A remembered one goes back to its inside's place: some window managers put the
    // frame's corner where the window asked to be, which would move it by the frame at every start.
    if (fitted) {
      r.windowed = fitWindow(openOn, f);
      SDL_SetWindowSize(w, r.windowed.w, r.windowed.h);
    }
    int x = 0, y = 0;
    SDL_GetWindowPosition(w, &x, &y);
    if (x != r.windowed.x || y != r.windowed.y) {
      SDL_SetWindowPosition(w, r.windowed.x, r.windowed.y);
    }
  }
  r.fullscreen = fullscreen;
  if (fullscreen) {
    setFullscreen(w, true, r.windowManager, r.windowed);
  }
  return true;
}

// Tells the pointer, the renderer and the engine the window's current size (a recording played
// back keeps the size it was made at: where the game looks on screen is part of its play).
void watchSize(Run& r) {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(r.window->sdl(), &ww, &wh);
  r.window->drawableSize(dw, dh);
  r.parts->pointer.setSizes(Vec2(float(ww), float(wh)), Vec2(float(dw), float(dh)));
  r.parts->renderer.resize(dw, dh);
  if (dw > 0 && dh > 0 && !r.session.replaying()) {
    r.engine.setScreenSize(Vec2(float(dw), float(dh)));
  }
}

// Settles the scene scale: the player's pin, else chosen from the frame times on a CPU rasteriser
// (where the pixels are the frame's cost), else 1.
void startScale(Run& r) {
  Parts& p = *r.parts;
  std::string warning;
  const std::optional<float> pinned = pinnedRenderScale(r.opts.renderScale, r.engine.prefs(), warning);
  if (!warning.empty()) {
    std::fprintf(stderr, "bounce-brawl: %s\n", warning.c_str());
  }
  if (pinned) {
    p.scale.pin(*pinned);
  }
  r.autoScale = !pinned && r.window->software();
  p.renderer.setSceneScale(p.scale.scale());
}

// Earlier versions kept the atlas in the data folder beside the preferences: those files (ours
// alone, regular files only) go, and the folder with them once it is empty.
void removeOldAtlases(const std::filesystem::path& old, const std::filesystem::path& now) {
  std::error_code ec;
  if (std::filesystem::equivalent(old, now, ec) ||
      !std::filesystem::is_directory(std::filesystem::symlink_status(old, ec))) {
    return;
  }
  for (const auto& e : std::filesystem::directory_iterator(old, ec)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with("font-") && name.find(".atlas") != std::string::npos &&
        std::filesystem::is_regular_file(std::filesystem::symlink_status(e.path(), ec))) {
      std::filesystem::remove(e.path(), ec);
    }
  }
  std::filesystem::remove(old, ec);  // only when empty
}

// An atlas of one language's glyphs is baked again once another language is shown.
void followLanguage(Run& r) {
  const std::string& shown = r.engine.state<Translation>().code;
  if (r.atlasLanguage.empty() || shown == r.atlasLanguage) {
    return;
  }
  r.atlasLanguage = shown;
  std::string error;
  if (!r.parts->renderer.setFontExtras(catalogueFontExtras(shown), error)) {
    std::fprintf(stderr, "bounce-brawl: %s\n", error.c_str());
  }
}

// The letters the scene's texts show.
std::u32string shownGlyphs(Engine& engine) {
  std::u32string out;
  for (const Text* t : engine.scene().componentsOf<Text>()) {
    out += render::decodeUtf8(t->text);
  }
  return out;
}

// Work the start left for later, a slice a frame: the font atlas past the first screen's letters,
// then the sounds.
void bakeSome(Run& r) {
  Parts& p = *r.parts;
  if (p.renderer.bakingFont()) {
    p.renderer.bakeFont(tuning::kStartWorkSecondsPerFrame);
  } else {
    p.audio.synthesizeFor(tuning::kStartWorkSecondsPerFrame);
  }
}

// Whether this frame draws: a window showing a still screen to a player rests once it is quiet.
FrameDraw restStep(Run& r) {
  Parts& p = *r.parts;
  FrameRestView v;
  // A recording, the built-in player and a due screenshot show every frame; the readout changes by itself.
  v.mayRest = !r.opts.autoplay && !r.session.replaying() && !r.showFrameTimes && (r.opts.screenshot.empty() || r.shot);
  // Before Play the menu stands over the level's first boards: their motion is its decoration.
  v.still = r.engine.paused() || !r.engine.state<SharedState>().MenuManager.StartGameBool || p.scene.uiCovered();
  v.settled = p.scene.uiSettled();
  v.woke = std::exchange(r.woke, false);
  v.look = v.mayRest && v.still ? uiLook(r.engine) : 0;
  v.seconds = r.engine.time().unscaledDeltaTime;
  v.reducedMotion = r.engine.state<PlayerSettings>().reducedMotion;
  v.costly = r.window->software();
  return p.rest.next(v);
}

// Builds the renderer, sound and rumble, and hands the engine its draw stage and haptics. False
// when the renderer cannot start (reported); without sound the game plays on silently.
bool startParts(Run& r) {
  Parts& p = r.parts.emplace();
  render::RendererOptions ro;
  // The baked font atlas is kept in the user's cache folder, so later starts skip the bake.
  ro.fontCacheDir = Prefs::defaultCacheDir();
  if (const auto& prefsFile = r.engine.prefs().path(); !prefsFile.empty()) {
    removeOldAtlases(prefsFile.parent_path() / "cache", ro.fontCacheDir);
  }
  // The page bakes its atlas at every first visit and has no thread to do it beside the game: it
  // bakes the shown language's glyphs only, and again when the language changes.
  if (render::page::kOnPage) {
    r.atlasLanguage = r.engine.state<Translation>().code;
  }
  ro.fontExtras = catalogueFontExtras(r.atlasLanguage);
  if (render::page::kOnPage) {
    ro.firstGlyphs = shownGlyphs(r.engine);  // the rest in the frames after (bakeSome)
  }
  if (!p.renderer.init(r.error, ro)) {
    std::fprintf(stderr, "bounce-brawl: %s\n", r.error.c_str());
    return false;
  }
  p.renderer.setSamples(r.window->samples());
  if (!p.audio.open(r.error)) {
    std::fprintf(stderr, "bounce-brawl: %s; the game plays without sound\n", r.error.c_str());
  }
  p.audio.setMusic(true);
  startScale(r);
  p.rumble.reopen();
  r.engine.haptics().device = [&p] { p.rumble.tap(); };
  p.sink.emplace(r.session);
  watchSize(r);
  r.showFrameTimes = r.opts.showFps;
  r.engine.drawHook = [&r, &p] {
    const FrameDraw step = restStep(r);
    r.drew = step != FrameDraw::Skip;
    if (!r.drew) {
      return;
    }
    p.scene.setUiAtRest(step == FrameDraw::AtRest);
    followLanguage(r);
    p.scene.draw(r.engine, p.renderer, r.engine.time().deltaTime, r.engine.time().unscaledDeltaTime);
    focusRing(p.renderer.ui(), r.engine, r.session.keys().focused());
    if (r.showFrameTimes) {
      frameTimesOverlay(p.renderer.ui(), p.frameTimes, *r.window, p.renderer.sceneScale());
    }
    p.renderer.endFrame();
  };
  r.frequency = double(SDL_GetPerformanceFrequency());
  r.last = SDL_GetPerformanceCounter();
  return true;
}

// Handles one window event: pause state, the window's own keys, and keys and pointer for the game
// (none of them while paused).
void handleEvent(Run& r, const SDL_Event& ev) {
  Parts& p = *r.parts;
  r.woke = true;
  if (ev.type == SDL_QUIT) {
    r.quit = true;
  }
  if (ev.type == SDL_WINDOWEVENT) {
    switch (ev.window.event) {
      case SDL_WINDOWEVENT_MINIMIZED:
      case SDL_WINDOWEVENT_HIDDEN:  // also a browser tab put in the background
        r.minimised = true;
        break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_SHOWN:
        r.minimised = false;
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        r.unfocused = true;
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        r.unfocused = false;
        break;
      default:
        break;
    }
  }
  if (ev.type == SDL_APP_WILLENTERBACKGROUND) {
    r.minimised = true;
  }
  if (ev.type == SDL_APP_DIDENTERFOREGROUND) {
    r.minimised = false;
  }
  if (ev.type == SDL_CONTROLLERDEVICEADDED || ev.type == SDL_CONTROLLERDEVICEREMOVED) {
    p.rumble.reopen();
  }
  // A trackpad reports fingers too, in its own coordinates; the mouse events it makes count.
  const bool trackpad = (ev.type == SDL_FINGERDOWN || ev.type == SDL_FINGERMOTION || ev.type == SDL_FINGERUP) &&
                        SDL_GetTouchDeviceType(ev.tfinger.touchId) != SDL_TOUCH_DEVICE_DIRECT;
  const WindowAction action = r.paused() ? WindowAction::None : p.keyInput.handle(ev, r.session.keys());
  if (action == WindowAction::ToggleFrameTimes) {
    r.showFrameTimes = !r.showFrameTimes;
  }
  if (action == WindowAction::ToggleFullscreen) {
    r.fullscreen = !r.fullscreen;
    setFullscreen(r.window->sdl(), r.fullscreen, r.windowManager, r.windowed);
  }
  if (!r.paused() && !trackpad) {
    const bool wasHeld = p.pointer.held();
    p.pointer.handle(ev, *p.sink);
    // A press that lands on a button gets its tick; presses in the world have their own sounds.
    if ((ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_FINGERDOWN) && !wasHeld && p.pointer.held()) {
      const Vec2 at = ev.type == SDL_FINGERDOWN ? p.pointer.fromTouch(ev.tfinger.x, ev.tfinger.y)
                                                : p.pointer.fromWindow(float(ev.button.x), float(ev.button.y));
      if (r.engine.buttonAt(at) && r.engine.state<SharedState>().MenuManager.soundon != 0) {
        p.audio.play(Sound::Click, kClickGain);
      }
    }
  }
}

// Takes every waiting event. Paused on the desktop it first waits up to 0.1 s for one; a browser's
// frames stop by themselves when hidden.
void pollInput(Run& r) {
  SDL_Event ev;
  bool any = r.paused() && render::kMainLoopReturns ? SDL_WaitEventTimeout(&ev, 100) != 0 : SDL_PollEvent(&ev) != 0;
  while (any) {
    handleEvent(r, ev);
    any = SDL_PollEvent(&ev) != 0;
  }
}

// Follows the window's size, and its place while it is neither fullscreen nor minimised.
void watchWindow(Run& r) {
  watchSize(r);
  if (!r.fullscreen && !r.minimised) {
    SDL_GetWindowPosition(r.window->sdl(), &r.windowed.x, &r.windowed.y);
    SDL_GetWindowSize(r.window->sdl(), &r.windowed.w, &r.windowed.h);
  }
}

// While paused: silent, the level under its pause panel, and the last frame shown dimmed with a
// line saying how to go on (nothing drawn while minimised).
void holdPaused(Run& r, bool wasPaused) {
  Parts& p = *r.parts;
  p.audio.setMuted(true);
  // Leaving the window in play pauses the level as its pause button would, so coming back
  // finds it waiting under its panel rather than running on by surprise.
  if (!wasPaused) {
    r.engine.clickButton("Pause");
  }
  if (!r.minimised && p.renderer.width() > 0) {
    p.scene.draw(r.engine, p.renderer, 0.0f, 0.0f);
    const Entity* panel = r.engine.scene().findByName("PausePanel");
    pausedOverlay(p.renderer.ui(), r.engine.state<Translation>(), panel && panel->activeInHierarchy());
    p.renderer.endFrame();
    r.window->swap();
  }
}

// Back from a pause: no time passed for the game, and a button let go meanwhile is let go now.
void resume(Run& r) {
  r.last = SDL_GetPerformanceCounter();
  r.lastPass = 0;  // the pause is no frame
  r.parts->scale.restart();
  r.parts->pointer.releaseIfLetGo((SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0, *r.parts->sink);
}

// Runs one engine frame (which draws) and counts its length for the readout; returns its start.
Uint64 stepGame(Run& r) {
  const Uint64 now = SDL_GetPerformanceCounter();
  r.frameSeconds = r.lastPass ? double(now - r.lastPass) / r.frequency : 0.0;
  if (r.lastPass) {
    r.parts->frameTimes.add(r.frameSeconds);
  }
  r.lastPass = now;
  // The built-in player's runs are reproducible: each frame is 1/fps of game time, whatever the
  // display does; a person plays on the real clock.
  const double dt = r.opts.autoplay ? 1.0 / r.opts.fps : double(now - r.last) / r.frequency;
  r.last = now;
  r.session.frame(dt);
  return now;
}

// The page's link that saves the recording, under the pause panel while the panel shows (the
// desktop keeps its sessions' recordings by itself).
void offerRecording(Run& r) {
  if (!render::page::kOnPage) {
    return;
  }
  const std::string file = r.session.recordingFile().string();
  const Entity* panel = r.engine.scene().findByName("PausePanel");
  const UIRect* rect = panel && panel->activeInHierarchy() && !file.empty() ? panel->get<UIRect>() : nullptr;
  if (!rect) {
    static constexpr float kNowhere[4] = {};
    render::page::offerRecording(false, kNowhere, {}, file);
    return;
  }
  r.session.flushRecording();  // the link saves the file as it stands
  const Vec2 screen = r.engine.screenSize();
  const UiLayout m = UiLayout::fit(screen);
  const Vec2 half = 0.5f * tuning::kSaveRecordingSize;
  const Vec2 panelAt = rect->center + rect->edgeShift(screen);
  const float under = panelAt.y - 0.5f * rect->size.y - tuning::kSaveRecordingGap - half.y;
  // Kept on the screen however low the panel reaches.
  const float lowest = (tuning::kSaveRecordingGap - m.offset.y) / std::max(m.scale, 1e-6f) + half.y;
  const Vec2 c = m.toPixels(Vec2(panelAt.x, std::max(under, lowest))), h = m.scale * half;
  const float where[4] = {(c.x - h.x) / screen.x, 1.0f - (c.y + h.y) / screen.y, 2.0f * h.x / screen.x,
                          2.0f * h.y / screen.y};
  render::page::offerRecording(true, where, std::string(r.engine.state<Translation>().tr(N_("SAVE RECORDING"))), file);
}

// From Play to the level's outcome: the page keeps the screen on meanwhile.
bool levelInPlay(Engine& e) {
  return e.state<SharedState>().MenuManager.StartGameBool && !e.state<LevelOutcome>().decided;
}

// Plays the sounds of what happened this frame, when sound is on.
void playSounds(Run& r) {
  Parts& p = *r.parts;
  const bool soundOn = r.engine.state<SharedState>().MenuManager.soundon != 0;
  p.audio.setMuted(!soundOn);
  // Loudness grows about with the square of the level, so the steps sound even.
  const PlayerSettings& levels = r.engine.state<PlayerSettings>();
  p.audio.setVolumes(std::pow(float(levels.musicVolume) / 100.0f, 2.0f),
                     std::pow(float(levels.effectsVolume) / 100.0f, 2.0f));
  for (const Cue& c : p.cues.observe(r.engine)) {
    if (soundOn) {
      p.audio.play(c.sound, c.gain);
    }
  }
  p.audio.pump(r.frameSeconds);
}

// Saves --screenshot once the game time of --at has come; a failed save sets exit code 1.
void takeScreenshot(Run& r) {
  if (r.opts.screenshot.empty() || r.shot || !r.opts.screenshotAt ||
      r.engine.time().time + 1e-9 < *r.opts.screenshotAt) {
    return;
  }
  r.shot = true;
  if (r.parts->renderer.screenshot(r.opts.screenshot, r.error)) {
    std::fprintf(stderr, "bounce-brawl: screenshot %s at %.2f s\n", printable(r.opts.screenshot).c_str(),
                 r.engine.time().time);
  } else {
    std::fprintf(stderr, "bounce-brawl: %s\n", r.error.c_str());
    r.exitCode = 1;
  }
}

// Shows the frame; without a working vsync (a virtual display) no faster than 120 frames a second.
// Returns the seconds the frame took up to here.
double present(Run& r, Uint64 frameStart) {
  if (r.drew) {
    r.window->swap();
  }
  const double spent = double(SDL_GetPerformanceCounter() - frameStart) / r.frequency;
  if (render::kMainLoopReturns && spent < 1.0 / 120.0) {
    SDL_Delay(Uint32((1.0 / 120.0 - spent) * 1000.0));
  }
  return spent;
}

// Steps the scene scale when it follows the frame times and this frame's work says so.
void chooseScale(Run& r, double busySeconds) {
  Parts& p = *r.parts;
  if (r.autoScale && r.drew && r.frameSeconds > 0.0 && p.scale.add(busySeconds, r.frameSeconds)) {
    p.renderer.setSceneScale(p.scale.scale());
  }
}

// One display frame; false once the run is over (finished, window closed, or stopped by a signal).
bool pass(Run& r) {
  if (r.quit || r.session.finished() || stopSignal()) {
    return false;
  }
  const bool wasPaused = r.paused();
  pollInput(r);
  watchWindow(r);
  if (r.paused()) {
    holdPaused(r, wasPaused);
    return true;
  }
  if (wasPaused) {
    resume(r);
  }
  const Uint64 start = stepGame(r);
  render::page::levelPlaying(levelInPlay(r.engine));
  offerRecording(r);
  playSounds(r);
  takeScreenshot(r);
  chooseScale(r, present(r, start));
  bakeSome(r);
  return true;
}

// After the last pass: keeps the window's place, prints the summary and frame times, closes the
// session (where the loop never returns, the browser, this is the end of the run).
void endRun(Run& r) {
  if (r.remember) {
    saveWindowPrefs(r.engine.prefs(), r.windowed, r.fullscreen);
  }
  if (r.opts.autoplay || r.opts.untilOutcome) {
    r.session.summary();
  }
  if (!r.opts.screenshot.empty() && !r.shot) {
    std::fprintf(stderr, "bounce-brawl: no screenshot %s: the run ended at %.2f s, before --at %.2f s\n",
                 printable(r.opts.screenshot).c_str(), r.engine.time().time, r.opts.screenshotAt.value_or(0.0));
    r.exitCode = 1;
  }
  const FrameTimes& times = r.parts->frameTimes;
  if (r.opts.showFps && times.frames() > 0) {
    std::fprintf(stderr,
                 "bounce-brawl: frame time %.2f ms mean, %.2f ms worst over %llu frames (%s, MSAA %d, scene scale "
                 "%.2f%s)\n",
                 times.runMeanMs(), times.runWorstMs(), static_cast<unsigned long long>(times.frames()),
                 r.window->renderer().c_str(), r.parts->renderer.samples(), r.parts->renderer.sceneScale(),
                 r.autoScale ? " chosen" : "");
  }
  r.session.close();
}

// Lets go of the parts, the window and SDL, in that order.
void closeWindow(Run& r) {
  r.engine.drawHook = nullptr;
  r.engine.haptics().device = nullptr;
  if (r.parts) {
    r.parts->audio.close();
  }
  r.parts.reset();
  r.window.reset();
  quitSdl();
}

}  // namespace

std::optional<float> pinnedRenderScale(std::optional<float> option, const Prefs& prefs, std::string& warning) {
  if (option) {
    return *option > 0.0f ? option : std::nullopt;
  }
  const int percent = prefs.getInt("RenderScale");
  if (percent == 0) {
    return std::nullopt;
  }
  const int lowest = int(std::lround(tuning::kMinRenderScale * 100.0f));
  if (percent < lowest || percent > 100) {
    warning = "the preferences' RenderScale is " + std::to_string(percent) + "; it takes a percentage from " +
              std::to_string(lowest) + " to 100 (or 0: chosen by the window), so the window chooses";
    return std::nullopt;
  }
  return float(percent) / 100.0f;
}

int runWindowed(Session& session) {
  Run run(session);
  if (const int code = startSdl(run); code != 0) {
    return code;
  }
  if (!openWindow(run) || !startParts(run)) {
    closeWindow(run);
    return 1;
  }
  if (!session.beginRecording()) {
    closeWindow(run);
    return session.exitCode();
  }
  render::runMainLoop([&run] { return pass(run); }, [&run] { endRun(run); });
  closeWindow(run);
  const int code = session.close();
  if (stopSignal()) {
    return reportStop();
  }
  return code != 0 ? code : run.exitCode;
}

}  // namespace bb
