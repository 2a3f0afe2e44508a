#pragma once
// Scenario files: one command per line, '#' starts a comment, times in seconds of game time.
//   at T click NAME | invoke OP | press NAME | press X Y | drag DX DY | release | dump | quit
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace bb {

struct ScenarioCommand {
  enum Kind { Click, Invoke, PressEntity, PressAt, Drag, Release, Dump, Quit } kind;
  double at = 0.0;
  std::string name;  // button, operation or entity
  float x = 0.0f, y = 0.0f;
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
