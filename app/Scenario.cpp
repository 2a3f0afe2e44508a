/*
 * Reads a scenario, written by hand or recorded, into settings, frame times and timed commands.
 * loadScenario fetches the whole text within a size limit, and parseScenario goes through it line
 * by line, the first word deciding how the rest is read. The first bad line ends the parse with
 * its file and line number, so a caller gets a complete scenario or none. Frame, date and
 * preference lines, like the recorder's header, mark the scenario as a recording. Commands and
 * frames keep the order of the file.
 */
#include "app/Scenario.h"

#include <unistd.h>

#include <array>
#include <cctype>
#include <cmath>
#include <sstream>

#include "app/KeyControl.h"
#include "app/Recorder.h"
#include "flow/Progress.h"
#include "platform/FileRead.h"
#include "platform/Number.h"
#include "platform/Printable.h"

namespace bb {

namespace {

// Names are checked while parsing, so a misspelt operation fails at load with its line number
// instead of in the middle of a run.
constexpr std::array<const char*, 9> kOperations = {
    "Play", "Retry", "NextLevel", "Settings", "SettingsClose", "VolumeOn", "VolumeOff", "VibrationOn", "VibrationOff"};

// A NaN would slip through range checks such as "dt < 0 or dt > 60", since both comparisons are
// false for it.
bool toNumber(const std::string& s, double& out) { return parseNumber(s, out) && std::isfinite(out); }

// Splits at any white space, which also drops the carriage return of a Windows line ending.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream is(line);
  for (std::string s; is >> s;) {
    w.push_back(s);
  }
  return w;
}

}  // namespace

std::optional<Scenario> parseScenario(std::istream& in, const std::string& fileName, std::string& error) {
  Scenario sc;
  sc.file = fileName;
  std::string raw;
  int lineNo = 0;
  // Returns nullopt so that a caller can set the error and leave in one statement.
  auto fail = [&](const std::string& what) {
    error = printable(fileName) + ":" + std::to_string(lineNo) + ": " + what;
    return std::nullopt;
  };
  auto quoted = [](const std::string& w) { return "'" + printable(w) + "'"; };
  while (std::getline(in, raw)) {
    ++lineNo;
    // Left in place, the mark would become part of the first word and that line would not be
    // recognised.
    if (lineNo == 1 && raw.starts_with("\xEF\xBB\xBF")) {
      raw.erase(0, 3);  // editors' byte order mark
    }
    // Must come before comments are cut, because the header is itself a comment line.
    if (raw.starts_with(kRecordingHeader)) {
      sc.recording = true;
    }
    // A quoted preference key may hold anything, '#' too: it is taken before comments are cut.
    std::optional<std::string> quotedKey;
    // Matches exactly one space before the quote, the form Recorder::header writes. The key's
    // first character is then at + 6.
    if (const auto at = raw.find_first_not_of(" \t"); at != std::string::npos && raw.compare(at, 6, "pref \"") == 0) {
      std::string key;
      size_t i = at + 6;
      bool closed = false;
      for (; i < raw.size(); ++i) {
        const char c = raw[i];
        // Steps past the closing quote, so that i marks where the value begins.
        if (c == '"') {
          closed = true;
          ++i;
          break;
        }
        if (c != '\\') {
          key += c;
          continue;
        }
        // A backslash at the end of the line leaves the key unclosed and is reported as such
        // below.
        if (++i >= raw.size()) {
          break;
        }
        const char e = raw[i];
        if (e == 'n' || e == 'r' || e == 't' || e == '"' || e == '\\') {
          key += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        } else if (e == 'x' && i + 2 < raw.size() && std::isxdigit(static_cast<unsigned char>(raw[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(raw[i + 2]))) {
          // "\x1F" becomes the byte 31. Adding 2 leaves i on the last digit, and the loop's own
          // step moves past it.
          key += char(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          return fail("expected a quoted key with \\\\, \\\", \\n, \\r, \\t or \\xNN escapes");
        }
      }
      if (!closed) {
        return fail("expected a closing '\"' after the preference key");
      }
      quotedKey = std::move(key);
      // For example, pref "a b" 3 becomes the three words pref, "" and 3, so the word count below
      // holds for any key.
      raw = "pref \"\" " + raw.substr(i);  // the key stands in as one word; the rest reads as usual
    }
    if (auto hash = raw.find('#'); hash != std::string::npos) {
      raw.resize(hash);
    }
    const auto w = words(raw);
    if (w.empty()) {
      continue;
    }
    // Reads words i and i + 1, so the caller has to check the word count first. Only whole numbers
    // from 1 to 16384 pass, which makes the casts to int exact.
    auto size = [&](size_t i, std::pair<int, int>& out) {
      double wd = 0, ht = 0;
      if (!toNumber(w[i], wd) || !toNumber(w[i + 1], ht) || wd < 1 || ht < 1 || wd > 16384 || ht > 16384 ||
          wd != std::floor(wd) || ht != std::floor(ht)) {
        return false;
      }
      out = {int(wd), int(ht)};
      return true;
    };
    if (w[0] == "frame") {
      RecordedFrame f;
      std::pair<int, int> wh;
      // The word count is tested first, which keeps w[1] and the size words in range.
      if ((w.size() != 2 && w.size() != 4) || !toNumber(w[1], f.dt) || f.dt < 0 || f.dt > 60 ||
          (w.size() == 4 && !size(2, wh))) {
        return fail("expected 'frame SECONDS' or 'frame SECONDS WIDTH HEIGHT'");
      }
      // Without a size the field stays unset; the recorder writes one only when the screen has
      // changed.
      if (w.size() == 4) {
        f.size = wh;
      }
      sc.frames.push_back(f);
      sc.recording = true;
      continue;
    }
    if (w[0] == "today" || w[0] == "daily") {
      // Zero stands for both a wrong word count and a date that parseDay refuses, so one message
      // covers them.
      const int day = w.size() == 2 ? parseDay(w[1]) : 0;
      if (day == 0) {
        return fail("expected '" + w[0] + " YYYY-MM-DD' (a real date)");
      }
      (w[0] == "today" ? sc.today : sc.daily) = day;
      sc.recording = true;
      continue;
    }
    if (w[0] == "seed") {
      // Like size and autoplay, a seed does not mark the scenario as a recording. If the line is
      // repeated, the last one counts.
      uint64_t v = 0;
      if (w.size() != 2 || !parseNumber(w[1], v)) {
        return fail("expected 'seed N' (a whole number >= 0)");
      }
      sc.seed = v;
      continue;
    }
    if (w[0] == "size") {
      std::pair<int, int> wh;
      if (w.size() != 3 || !size(1, wh)) {
        return fail("expected 'size WIDTH HEIGHT' (pixels, 1 to 16384)");
      }
      sc.size = wh;
      continue;
    }
    if (w[0] == "pref") {
      double v = 0;
      // The value is read as a double and held to the 32-bit range before the cast, which would be
      // undefined outside it.
      if (w.size() != 3 || !toNumber(w[2], v) || v != std::floor(v) || v < INT32_MIN || v > INT32_MAX) {
        return fail("expected 'pref KEY INTEGER'");
      }
      // Appended in file order, so a key that appears twice is kept twice.
      sc.prefs.emplace_back(quotedKey ? *quotedKey : w[1], int(v));
      sc.recording = true;
      continue;
    }
    if (w[0] == "autoplay") {
      if (w.size() > 2) {
        return fail("expected 'autoplay' or 'autoplay SKILL'");
      }
      // An empty string means autoplay without a named skill, while an unset value means no
      // autoplay. The word itself is not checked here.
      sc.autoplay = w.size() == 2 ? w[1] : "";
      continue;
    }
    if (w[0] != "at") {
      return fail("expected 'at SECONDS COMMAND', got " + quoted(w[0]));
    }
    // From here on w[1] and w[2] are known to exist.
    if (w.size() < 3) {
      return fail("expected a time and a command after 'at'");
    }
    ScenarioCommand c{};
    c.line = lineNo;
    // Times need not rise from line to line; nothing here sorts or compares them.
    if (!toNumber(w[1], c.at) || c.at < 0 || c.at > kMaxSeconds) {
      return fail("expected a time in seconds (a number from 0 to 1e7), got " + quoted(w[1]));
    }
    const std::string& cmd = w[2];
    // The number of words after the command, which start at w[3].
    const size_t args = w.size() - 3;
    if (cmd == "click") {
      if (args != 1) {
        return fail("expected 'click NAME'");
      }
      c.kind = ScenarioCommand::Click;
      c.name = w[3];
    } else if (cmd == "invoke") {
      if (args != 1) {
        return fail("expected 'invoke OPERATION'");
      }
      bool known = false;
      for (const char* op : kOperations) {
        known |= w[3] == op;
      }
      if (!known) {
        std::string list;
        for (const char* op : kOperations) {
          list += std::string(list.empty() ? "" : ", ") + op;
        }
        return fail("expected an operation of MenuManager (" + list + "), got " + quoted(w[3]));
      }
      c.kind = ScenarioCommand::Invoke;
      c.name = w[3];
    } else if (cmd == "press") {
      double x, y;
      // A single word is taken as a name even if it is a number; only two numbers make a position.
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
      if (args != 2 || !toNumber(w[3], x) || !toNumber(w[4], y)) {
        return fail("expected 'drag DX DY' (pixels, y up)");
      }
      c.kind = ScenarioCommand::Drag;
      c.x = float(x);
      c.y = float(y);
    } else if (cmd == "move" || cmd == "stick" || (cmd == "release" && args == 2)) {
      // A release with two words after it is handled here as a position; a release with none, or
      // with a wrong count, goes to the branch further down.
      double x, y;
      if (args != 2 || !toNumber(w[3], x) || !toNumber(w[4], y)) {
        return fail("expected '" + cmd + " X Y'" + (cmd == "stick" ? " (each -1 to 1, y up)" : " (pixels, y up)"));
      }
      c.kind = cmd == "move"    ? ScenarioCommand::Move
               : cmd == "stick" ? ScenarioCommand::Stick
                                : ScenarioCommand::ReleaseAt;
      c.x = float(x);
      c.y = float(y);
    } else if (cmd == "key") {
      // The count comes first so that w[3] and w[4] are read only when they exist.
      if (args < 1 || args > 2 || !keyFromName(w[3]) || (args == 2 && w[4] != "down" && w[4] != "up")) {
        return fail(
            "expected 'key NAME' or 'key NAME down|up' (NAME: escape, enter, space, up, down, left, right, tab)");
      }
      c.kind = ScenarioCommand::Key;
      c.name = w[3];
      // "key space" is a tap, while "key up down" presses the up key and holds it: the first word
      // is the key, the second the phase.
      c.phase = args == 1 ? ScenarioCommand::Tap : w[4] == "down" ? ScenarioCommand::Down : ScenarioCommand::Up;
    } else if (cmd == "release" || cmd == "dump" || cmd == "quit") {
      if (args != 0) {
        return fail("expected nothing after " + quoted(cmd));
      }
      c.kind = cmd == "release" ? ScenarioCommand::Release
               : cmd == "dump"  ? ScenarioCommand::Dump
                                : ScenarioCommand::Quit;
    } else {
      return fail("expected a command (click, invoke, press, drag, move, release, key, stick, dump, quit), got " +
                  quoted(cmd));
    }
    sc.commands.push_back(std::move(c));
  }
  // getline ends the loop in the same way at the end of the text and on a failed read; bad() tells
  // the two apart.
  if (in.bad()) {
    return fail("read error");
  }
  return sc;
}

std::optional<Scenario> loadScenario(const std::string& file, std::string& error) {
  // A single dash reads standard input, and errors then show "<stdin>" where the file name would
  // be.
  const bool stdinput = file == "-";
  const FileText f = stdinput ? readFdBounded(STDIN_FILENO, kMaxScenarioBytes)
                              : readFileBounded(file, kMaxScenarioBytes, /*followLinks=*/true);
  if (!f.ok()) {
    error = "cannot read scenario " + printable(stdinput ? "<stdin>" : file) + ": " + f.why;
    return std::nullopt;
  }
  // The text is already complete in memory, so the parser works on it rather than on the file.
  std::istringstream in(f.text);
  return parseScenario(in, stdinput ? "<stdin>" : file, error);
}

}  // namespace bb
