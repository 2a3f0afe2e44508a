/*
 * Writes a session as lines of text that parseScenario reads, and picks the file to hold it. A
 * successful open comes first, since header, frame and command write nothing without an open file.
 * header then notes the screen size against which frame decides whether to write a new one.
 */
#include "app/Recorder.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace bb {

namespace fs = std::filesystem;

// Seventeen significant digits bring any finite double back exactly, nine a float: 0.1 is written
// as 0.10000000000000001.
std::string Recorder::number(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

std::string Recorder::number(float v) {
  char b[24];
  std::snprintf(b, sizeof b, "%.9g", double(v));
  return b;
}

bool Recorder::open(const fs::path& file, std::string& error) {
  std::error_code ec;
  if (file.has_parent_path()) {
    // The error code is not looked at here; if the directory is missing, opening the file fails
    // and reports it.
    fs::create_directories(file.parent_path(), ec);
  }
  out_.open(file, std::ios::trunc);
  if (!out_) {
    error = "cannot write the session record " + file.string();
    return false;
  }
  return true;
}

void Recorder::header(uint64_t seed, Vec2 screen, const Prefs& prefs, const std::optional<std::string>& skill) {
  if (!active()) {
    return;
  }
  out_ << "# a recorded session: bounce-brawl --headless --script THIS_FILE plays it back\n";
  out_ << "seed " << seed << "\n";
  out_ << "size " << int(screen.x) << " " << int(screen.y) << "\n";
  screen_ = screen;
  for (const auto& [key, value] : prefs.entries()) {
    out_ << "pref " << key << " " << value << "\n";
  }
  if (skill) {
    // An empty skill gives a bare "autoplay", which reads back as the empty string.
    out_ << "autoplay" << (skill->empty() ? "" : " " + *skill) << "\n";
  }
}

void Recorder::frame(double dt, Vec2 screen) {
  if (!active()) {
    return;
  }
  out_ << "frame " << number(dt);
  if (screen != screen_) {
    out_ << " " << int(screen.x) << " " << int(screen.y);
  }
  out_ << "\n";
  screen_ = screen;
  // Often enough that a crash loses little, rarely enough to cost nothing.
  if (++framesSinceFlush_ >= 60) {
    flush();
  }
}

void Recorder::command(double t, const std::string& what) {
  if (active()) {
    out_ << "at " << number(t) << " " << what << "\n";
  }
}

void Recorder::flush() {
  if (active()) {
    out_.flush();
  }
  framesSinceFlush_ = 0;
}

fs::path nextSessionFile(const fs::path& dir, int keep) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::vector<fs::path> old;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string n = e.path().filename().string();
    if (n.starts_with("session-") && e.path().extension() == ".txt") {
      old.push_back(e.path());
    }
  }
  std::sort(old.begin(), old.end());  // the names sort by time
  // Leaves keep - 1 files to make room for the new one: with 7 old files and keep = 5, indices 0
  // to 2 go and 4 stay. A keep of zero or less removes nothing.
  for (size_t i = 0; i + size_t(keep) <= old.size() && keep > 0; ++i) {
    fs::remove(old[i], ec);
  }
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  fs::path file = dir / (std::string("session-") + stamp + ".txt");
  // A second session within the same second gets the suffix -2, the next -3.
  for (int n = 2; fs::exists(file, ec); ++n) {
    file = dir / (std::string("session-") + stamp + "-" + std::to_string(n) + ".txt");
  }
  return file;
}

}  // namespace bb
