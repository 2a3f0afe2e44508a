#pragma once
// Records what a session takes (seed, screen, preferences, every frame's time, pointer, keys and
// stick) as a scenario that `--script FILE --headless` plays back to the same trace. Numbers are
// written so they read back to the same bits.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Prefs.h"

namespace bb {

class Recorder {
 public:
  // False with the reason when the file cannot be written.
  bool open(const std::filesystem::path& file, std::string& error);
  bool active() const { return out_.is_open(); }
  void header(uint64_t seed, Vec2 screen, const Prefs& prefs, const std::optional<std::string>& autoplaySkill);
  // A frame of `dt` seconds; the screen size is written when it changed.
  void frame(double dt, Vec2 screen);
  // A command of the frame under way, at time `t`: "press X Y", "key up down", ...
  void command(double t, const std::string& what);
  void flush();

  static std::string number(double v);
  static std::string number(float v);

 private:
  std::ofstream out_;
  Vec2 screen_{0.0f};
  int framesSinceFlush_ = 0;
};

// A new file for this session in `dir` (sessions/session-YYYYMMDD-HHMMSS[-N].txt), the oldest
// removed so that `keep` stay with it.
// Windowed sessions kept in sessions/ beside the preferences.
inline constexpr int kKeptSessions = 5;

std::filesystem::path nextSessionFile(const std::filesystem::path& dir, int keep);

}  // namespace bb
