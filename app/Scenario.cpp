#include "app/Scenario.h"

#include <array>
#include <cmath>
#include <sstream>

#include <unistd.h>

#include "app/KeyControl.h"
#include "platform/FileRead.h"
#include "platform/Number.h"
#include "platform/Printable.h"

namespace bb {

namespace {

constexpr std::array<const char*, 9> kOperations = {"Play",         "Retry",    "NextLevel",   "Settings",    "SettingsClose",
                                                     "VolumeOn",     "VolumeOff", "VibrationOn", "VibrationOff"};

bool toNumber(const std::string& s, double& out) {
  return parseNumber(s, out) && std::isfinite(out);
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream is(line);
  for (std::string s; is >> s;) w.push_back(s);
  return w;
}

}  // namespace

std::optional<Scenario> parseScenario(std::istream& in, const std::string& fileName, std::string& error) {
  Scenario sc;
  sc.file = fileName;
  std::string raw;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    error = printable(fileName) + ":" + std::to_string(lineNo) + ": " + what;
    return std::nullopt;
  };
  auto quoted = [](const std::string& w) { return "'" + printable(w) + "'"; };
  while (std::getline(in, raw)) {
    ++lineNo;
    if (lineNo == 1 && raw.starts_with("\xEF\xBB\xBF")) raw.erase(0, 3);  // editors' byte order mark
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
    const auto w = words(raw);
    if (w.empty()) continue;
    if (w[0] != "at") return fail("expected 'at SECONDS COMMAND', got " + quoted(w[0]));
    if (w.size() < 3) return fail("expected a time and a command after 'at'");
    ScenarioCommand c{};
    c.line = lineNo;
    if (!toNumber(w[1], c.at) || c.at < 0 || c.at > kMaxSeconds)
      return fail("expected a time in seconds (a number from 0 to 1e7), got " + quoted(w[1]));
    const std::string& cmd = w[2];
    const size_t args = w.size() - 3;
    if (cmd == "click") {
      if (args != 1) return fail("expected 'click NAME'");
      c.kind = ScenarioCommand::Click;
      c.name = w[3];
    } else if (cmd == "invoke") {
      if (args != 1) return fail("expected 'invoke OPERATION'");
      bool known = false;
      for (const char* op : kOperations) known |= w[3] == op;
      if (!known) {
        std::string list;
        for (const char* op : kOperations) list += std::string(list.empty() ? "" : ", ") + op;
        return fail("expected an operation of MenuManager (" + list + "), got " + quoted(w[3]));
      }
      c.kind = ScenarioCommand::Invoke;
      c.name = w[3];
    } else if (cmd == "press") {
      double x, y;
      if (args == 1) {
        c.kind = ScenarioCommand::PressEntity;
        c.name = w[3];
      } else if (args == 2 && toNumber(w[3], x) && toNumber(w[4], y)) {
        c.kind = ScenarioCommand::PressAt;
        c.x = float(x);
        c.y = float(y);
      } else {
        return fail("expected 'press NAME' or 'press X Y' (pixels)");
      }
    } else if (cmd == "drag") {
      double x, y;
      if (args != 2 || !toNumber(w[3], x) || !toNumber(w[4], y)) return fail("expected 'drag DX DY' (pixels, y up)");
      c.kind = ScenarioCommand::Drag;
      c.x = float(x);
      c.y = float(y);
    } else if (cmd == "key") {
      if (args < 1 || args > 2 || !keyFromName(w[3]) || (args == 2 && w[4] != "down" && w[4] != "up"))
        return fail("expected 'key NAME' or 'key NAME down|up' (NAME: escape, enter, space, up, down, left, right, tab)");
      c.kind = ScenarioCommand::Key;
      c.name = w[3];
      c.phase = args == 1 ? ScenarioCommand::Tap : w[4] == "down" ? ScenarioCommand::Down : ScenarioCommand::Up;
    } else if (cmd == "release" || cmd == "dump" || cmd == "quit") {
      if (args != 0) return fail("expected nothing after " + quoted(cmd));
      c.kind = cmd == "release" ? ScenarioCommand::Release : cmd == "dump" ? ScenarioCommand::Dump : ScenarioCommand::Quit;
    } else {
      return fail("expected a command (click, invoke, press, drag, release, key, dump, quit), got " + quoted(cmd));
    }
    sc.commands.push_back(std::move(c));
  }
  if (in.bad()) return fail("read error");
  return sc;
}

std::optional<Scenario> loadScenario(const std::string& file, std::string& error) {
  const bool stdinput = file == "-";
  const FileText f = stdinput ? readFdBounded(STDIN_FILENO, kMaxScenarioBytes)
                              : readFileBounded(file, kMaxScenarioBytes, /*followLinks=*/true);
  if (!f.ok()) {
    error = "cannot read scenario " + printable(stdinput ? "<stdin>" : file) + ": " + f.why;
    return std::nullopt;
  }
  std::istringstream in(f.text);
  return parseScenario(in, stdinput ? "<stdin>" : file, error);
}

}  // namespace bb
