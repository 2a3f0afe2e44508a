#pragma once
// Scenario files: one command per line, '#' starts a comment, times in seconds of game time.
//   at T click NAME | invoke OP | press NAME | press X Y | drag DX DY | move X Y | release [X Y]
//        | key NAME [down|up] | stick X Y | dump | quit
// A recorded session (--record) also carries what the run took, each line once and without 'at':
//   seed N | size W H | pref KEY VALUE | autoplay [SKILL] | frame SECONDS [W H]
// where the frame lines give every frame's time in order (and the screen size from that frame on),
// and KEY is one word or a double-quoted string with \\ \" \n \r \t \xNN escapes (a '#' inside
// the quotes is part of the key).
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace bb {

// The latest game time a scenario or the command line may name: far beyond any run, and small enough
// that frame arithmetic stays exact.
constexpr double kMaxSeconds = 1e7;
// A scenario file is read whole; past this it is refused.
constexpr size_t kMaxScenarioBytes = size_t(16) << 20;

struct ScenarioCommand {
  enum Kind { Click, Invoke, PressEntity, PressAt, Drag, Move, Release, ReleaseAt, Key, Stick, Dump, Quit } kind;
  enum KeyPhase { Tap, Down, Up };
  double at = 0.0;
  std::string name;  // button, operation or entity
  float x = 0.0f, y = 0.0f;
  KeyPhase phase = Tap;  // of a key: pressed and let go in the same frame, or one of the two
  int line = 0;
  bool done = false;
  bool pointerStage() const { return kind != Dump && kind != Quit; }
};

struct RecordedFrame {
  double dt = 0.0;
  std::optional<std::pair<int, int>> size;  // the screen from this frame on, when it changed
};

struct Scenario {
  std::string file;
  std::vector<ScenarioCommand> commands;
  // What a recorded session took; empty for a written scenario.
  std::optional<uint64_t> seed;
  std::optional<std::pair<int, int>> size;
  std::vector<std::pair<std::string, int>> prefs;
  std::optional<std::string> autoplay;  // the skill ("" for the default)
  std::optional<int> today;             // the date the session's DAILY button played (YYYYMMDD)
  std::optional<int> daily;             // the daily level the session started on
  std::vector<RecordedFrame> frames;
  bool recording = false;  // a line only recordings have was read: their first line, a pref or a frame
  // A recording plays back in memory from what it took, and ends when its frames end.
  bool recorded() const { return recording || !frames.empty(); }
};

// Parses a whole scenario; on the first bad line returns nothing and sets `error` to
// "FILE:LINE: what was expected", with the file's text shown escaped. A byte order mark at the start is
// skipped.
std::optional<Scenario> parseScenario(std::istream& in, const std::string& fileName, std::string& error);
// Reads FILE ('-': standard input; else a regular file only, at most kMaxScenarioBytes) and parses it.
std::optional<Scenario> loadScenario(const std::string& file, std::string& error);

}  // namespace bb
