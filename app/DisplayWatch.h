#pragma once
// Xlib ends the process itself when the display connection breaks, and its default error handler does
// so on any refused request (a GL context the driver cannot make), each with only its own text. While
// a DisplayWatch lives, both say what happened in the game's words and close the run first (its
// output and trace complete), then end the process with exit code 1 as Xlib would have.
namespace bb {

class Session;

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
