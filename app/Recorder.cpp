/*
 * Turns a running session into scenario text and chooses the name of the file that holds it. Lines
 * gather in a buffer that goes to the descriptor when it grows large, after enough frames, or at
 * close. The order is open, then header once, then frames and commands, then close; while no file
 * is open the writing calls do nothing. The first write error is kept and reported only by close,
 * so a failing disk does not interrupt play. For a window's own session, nextSessionFile supplies
 * the name that open then creates as fresh.
 */
#include "app/Recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "flow/Progress.h"
#include "platform/FileWrite.h"
#include "platform/Printable.h"

namespace bb {

namespace fs = std::filesystem;

// 17 significant digits are enough to bring back any double exactly, and 9 any float.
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

// Non-ASCII keys are quoted too, though their bytes stay unchanged. An empty key or one that
// starts with a quote must be quoted: the first would leave no word on the line, the second would
// be read as the start of a quoted key.
std::string Recorder::quotedKey(std::string_view key) {
  const bool plain = !key.empty() && key.front() != '"' && std::all_of(key.begin(), key.end(), [](char c) {
    return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F && c != '#';
  });
  if (plain) {
    return std::string(key);
  }
  std::string out = "\"";
  for (const char c : key) {
    // Unsigned, since char may be signed and UTF-8 bytes would then compare below 0x20 and be
    // escaped.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += c;  // UTF-8 as it is
    }
  }
  return out + "\"";
}

// A failure here has nowhere to go; call close first to learn of it.
Recorder::~Recorder() {
  std::string ignored;
  close(ignored);
}

bool Recorder::open(const fs::path& file, bool fresh, std::string& error) {
  std::error_code ec;
  if (file.has_parent_path()) {
    // The error code is not looked at: if the folder is missing, the open below fails and gives
    // the reason.
    fs::create_directories(file.parent_path(), ec);
  }
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (fresh ? O_EXCL | O_NOFOLLOW : O_TRUNC);
  fd_ = ::open(file.c_str(), flags, 0666);
  if (fd_ < 0) {
    error = "cannot write the session record " + printable(file.string()) + ": " + std::strerror(errno);
    return false;
  }
  file_ = file;
  error_ = 0;
  return true;
}

// Holds the buffer near 64 KiB even if many commands arrive within a few frames.
void Recorder::put(std::string_view s) {
  buffer_ += s;
  if (buffer_.size() >= (std::size_t(1) << 16)) {
    flush();
  }
}

void Recorder::header(uint64_t seed, Vec2 screen, const Prefs& prefs, const std::optional<std::string>& skill,
                      int today, int daily) {
  if (!active()) {
    return;
  }
  // Built by appending: GCC 12 warns falsely (-Wrestrict, -Warray-bounds) on "literal" + std::string.
  std::string text = kRecordingHeader;
  text.append("\nseed ").append(std::to_string(seed));
  text.append("\nsize ").append(std::to_string(int(screen.x))).append(" ").append(std::to_string(int(screen.y)));
  text += "\n";
  // Remembered so that the first frame repeats the size only if it already differs.
  screen_ = screen;
  for (const auto& [key, value] : prefs.entries()) {
    text.append("pref ").append(quotedKey(key)).append(" ").append(std::to_string(value)).append("\n");
  }
  if (today > 0) {
    text.append("today ").append(dayText(today)).append("\n");
  }
  if (daily > 0) {
    text.append("daily ").append(dayText(daily)).append("\n");
  }
  // No skill value writes no line, an empty one writes "autoplay" alone, and "casual" writes
  // "autoplay casual".
  if (skill) {
    text.append("autoplay").append(skill->empty() ? "" : " ").append(*skill).append("\n");
  }
  put(text);
}

void Recorder::frame(double dt, Vec2 screen) {
  if (!active()) {
    return;
  }
  std::string line = "frame " + number(dt);
  if (screen != screen_) {
    line += " " + std::to_string(int(screen.x)) + " " + std::to_string(int(screen.y));
  }
  put(line + "\n");
  screen_ = screen;
  // Often enough that a crash loses little, rarely enough to cost nothing.
  if (++framesSinceFlush_ >= 60) {
    flush();
  }
}

void Recorder::command(double t, const std::string& what) {
  if (active()) {
    put("at " + number(t) + " " + what + "\n");
  }
}

// After a first failure nothing more is written, but the buffer is still emptied so that it cannot
// grow for the rest of the run.
void Recorder::flush() {
  framesSinceFlush_ = 0;
  if (!active() || buffer_.empty()) {
    return;
  }
  if (error_ == 0 && !writeAll(fd_, buffer_)) {
    error_ = errno;  // a full disk, among others: said at the end of the run
  }
  buffer_.clear();
}

// Closing again, or without an open file, succeeds and leaves the error text alone.
bool Recorder::close(std::string& error) {
  if (!active()) {
    return true;
  }
  flush();
  // A close can report a delayed write error; an earlier error takes precedence.
  if (::close(fd_) != 0 && error_ == 0) {
    error_ = errno;
  }
  fd_ = -1;
  if (error_ != 0) {
    error = "cannot write the session record " + printable(file_.string()) + ": " + std::strerror(error_);
    return false;
  }
  return true;
}

namespace {

// session-YYYYMMDD-HHMMSS.txt or session-YYYYMMDD-HHMMSS-N.txt: the names the game gives.
bool sessionName(const std::string& n) {
  auto digits = [&](std::size_t at, std::size_t count) {
    return at + count <= n.size() && std::all_of(n.begin() + std::ptrdiff_t(at), n.begin() + std::ptrdiff_t(at + count),
                                                 [](char c) { return c >= '0' && c <= '9'; });
  };
  // The shortest name has 8 + 8 + 1 + 6 + 4 = 27 characters. The length is tested before n[16] is
  // read.
  if (!n.starts_with("session-") || !n.ends_with(".txt") || !digits(8, 8) || n.size() < 27 || n[16] != '-' ||
      !digits(17, 6)) {
    return false;
  }
  // What stands between the time and ".txt": empty, or a dash and digits such as "-2", whose
  // digits start at position 24.
  const std::string rest = n.substr(23, n.size() - 27);
  return rest.empty() || (rest.size() >= 2 && rest[0] == '-' && digits(24, rest.size() - 1));
}

// A regular file (never through a link) that starts as the game's recordings start.
bool ourRecording(const fs::path& p) {
  // O_NONBLOCK keeps the open from waiting on a named pipe that has no writer.
  const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    return false;
  }
  struct stat st {};
  char head[128] = {};
  const std::size_t want = std::strlen(kRecordingHeader);
  // The type is asked of the open descriptor, so the check and the read concern the same file. A
  // file shorter than the header fails the length comparison.
  const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::read(fd, head, want) == ssize_t(want) &&
                    std::memcmp(head, kRecordingHeader, want) == 0;
  ::close(fd);
  return ours;
}

}  // namespace

fs::path nextSessionFile(const fs::path& dir, int keep, std::string& error) {
  std::error_code ec;
  struct stat st {};
  // Tested before anything is created, as create_directories would accept a link to a folder.
  if (::lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    error = "the sessions folder " + printable(dir.string()) + " is a symbolic link; this session is not recorded";
    return {};
  }
  fs::create_directories(dir, ec);
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "cannot make the sessions folder " + printable(dir.string()) + "; this session is not recorded";
    return {};
  }
  std::vector<fs::path> old;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (sessionName(e.path().filename().string()) && ourRecording(e.path())) {
      old.push_back(e.path());
    }
  }
  std::sort(old.begin(), old.end());  // the names sort by time
  // Leaves room for the new file: with keep 5 and 7 old files, i runs over 0, 1 and 2, so 4
  // remain. A keep of 0 or less removes nothing.
  for (size_t i = 0; i + size_t(keep) <= old.size() && keep > 0; ++i) {
    fs::remove(old[i], ec);
  }
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  // A name taken within the same second gets -2, then -3 and so on. The name is only chosen here;
  // the file is created by Recorder::open.
  fs::path file = dir / (std::string("session-") + stamp + ".txt");
  // lstat, not exists: a dangling link holds its name too.
  for (int n = 2; ::lstat(file.c_str(), &st) == 0; ++n) {
    file = dir / (std::string("session-") + stamp + "-" + std::to_string(n) + ".txt");
  }
  return file;
}

}  // namespace bb
