#pragma once
// Records what a session takes (seed, screen, preferences, every frame's time, pointer, keys and
// stick) as a scenario that `--script FILE --headless` plays back to the same trace. Numbers are
// written so they read back to the same bits; a preference key that would not read back as one
// word is written quoted (see quotedKey).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/Prefs.h"

namespace bb {

// The first line of every recording: how to play it, and how the game knows its own files.
inline constexpr const char* kRecordingHeader =
    "# a recorded session: bounce-brawl --headless --script THIS_FILE plays it back";

class Recorder {
 public:
  Recorder() = default;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  ~Recorder();
  // False with the reason when the file cannot be written. `fresh`: the file must not exist yet and
  // is never reached through a symbolic link (the window's own session files).
  bool open(const std::filesystem::path& file, bool fresh, std::string& error);
  bool active() const { return fd_ >= 0; }
  const std::filesystem::path& file() const { return file_; }
  // `today` is the date the DAILY button plays, `daily` the daily level the run starts on (0: none).
  void header(uint64_t seed, Vec2 screen, const Prefs& prefs, const std::optional<std::string>& autoplaySkill,
              int today = 0, int daily = 0);
  // A frame of `dt` seconds; the screen size is written when it changed.
  void frame(double dt, Vec2 screen);
  // A command of the frame under way, at time `t`: "press X Y", "key up down", ...
  void command(double t, const std::string& what);
  void flush();
  // Writes what is left and closes the file; false with the reason when any write failed.
  bool close(std::string& error);

  static std::string number(double v);
  static std::string number(float v);
  // `key` as one word of a recording: as it is when it reads back so, else in double quotes with
  // \\ \" \n \r \t and \xNN escapes, so a space, '#' or a line break cannot change the recording.
  static std::string quotedKey(std::string_view key);

 private:
  void put(std::string_view s);

  int fd_ = -1;
  std::filesystem::path file_;
  std::string buffer_;
  int error_ = 0;  // errno of the first failed write
  Vec2 screen_{0.0f};
  int framesSinceFlush_ = 0;
};

// Windowed sessions kept in sessions/ beside the preferences.
inline constexpr int kKeptSessions = 5;

// A new name for this session in `dir` (session-YYYYMMDD-HHMMSS[-N].txt), after removing the oldest
// recordings so that `keep` stay with it. Only regular files the game wrote (named so and opening
// with kRecordingHeader) are ever removed. Empty, with `error` set, when `dir` cannot hold sessions
// (it cannot be made, or it is a symbolic link: nothing is pruned or written through one).
std::filesystem::path nextSessionFile(const std::filesystem::path& dir, int keep, std::string& error);

}  // namespace bb
