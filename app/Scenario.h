#pragma once
// Scenario files: one command per line, '#' starts a comment, times in seconds of game time.
//   at T click NAME | invoke OP | press NAME | press X Y | drag DX DY | release | key NAME [down|up]
//        | dump | quit
#include <cstddef>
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
  enum Kind { Click, Invoke, PressEntity, PressAt, Drag, Release, Key, Dump, Quit } kind;
  enum KeyPhase { Tap, Down, Up };
  double at = 0.0;
  std::string name;  // button, operation or entity
  float x = 0.0f, y = 0.0f;
  KeyPhase phase = Tap;  // of a key: pressed and let go in the same frame, or one of the two
  int line = 0;
  bool done = false;
  bool pointerStage() const { return kind != Dump && kind != Quit; }
};

struct Scenario {
  std::string file;
  std::vector<ScenarioCommand> commands;
};

// Parses a whole scenario; on the first bad line returns nothing and sets `error` to
// "FILE:LINE: what was expected", with the file's text shown escaped. A byte order mark at the start is
// skipped.
std::optional<Scenario> parseScenario(std::istream& in, const std::string& fileName, std::string& error);
// Reads FILE ('-': standard input; else a regular file only, at most kMaxScenarioBytes) and parses it.
std::optional<Scenario> loadScenario(const std::string& file, std::string& error);

}  // namespace bb
