#pragma once
// Scenario files: one command per line, '#' starts a comment, times in seconds of game time.
//   at T click NAME | invoke OP | press NAME | press X Y | drag DX DY | release | key NAME [down|up]
//        | dump | quit
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace bb {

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
// "FILE:LINE: what was expected".
std::optional<Scenario> parseScenario(std::istream& in, const std::string& fileName, std::string& error);

}  // namespace bb
