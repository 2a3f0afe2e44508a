#pragma once
// Xlib ends the process itself when the display connection breaks, and its default error handler does
// so on any refused request (a GL context the driver cannot make), each with only its own text. While
// a DisplayWatch lives, both say what happened in the game's words and close the run first (its
// output and trace complete), then end the process with exit code 1 as Xlib would have.
struct SDL_Window;

namespace bb {

class Session;

// Whether a window manager looks after the window (it draws a frame and carries out fullscreen
// requests). On X11 one says so on the root window; elsewhere the compositor always does.
bool hasWindowManager(SDL_Window* window);

class DisplayWatch {
 public:
  // Watches only when SDL runs on the X11 driver (`driver` as SDL names it) and the build has Xlib.
  DisplayWatch(Session& session, const char* driver);
  ~DisplayWatch();
  DisplayWatch(const DisplayWatch&) = delete;
  DisplayWatch& operator=(const DisplayWatch&) = delete;

 private:
  void* oldIo_ = nullptr;
  void* oldError_ = nullptr;
  bool active_ = false;
};

}  // namespace bb
