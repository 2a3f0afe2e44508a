#include "platform/Prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "platform/Printable.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace bb {

namespace fs = std::filesystem;

// The web build's storage: the page mounts the browser's persistent file system at kWebDataDir and
// loads it before the game starts; after each write the page copies the folder to the browser's
// database in one transaction, so a reload keeps either the old file or the new one.
#ifdef __EMSCRIPTEN__
constexpr const char* kWebDataDir = "/persistent";
static void persistWrite() {
  EM_ASM({
    if (Module.persistStorage) Module.persistStorage();
  });
}
#else
static void persistWrite() {}
#endif

namespace {

void report(const std::string& what) { std::fprintf(stderr, "bounce-brawl: %s\n", what.c_str()); }

std::string shown(const fs::path& p) { return printable(p.string()); }

// Moves `from` to `to` unless `to` exists: renameat2 where the file system has it, else link+unlink.
int renameNoReplace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
    return 0;
  }
  // Just these two errors mean that the call or flag is not supported; others, such as EEXIST, go
  // to the caller in errno.
  if (errno != EINVAL && errno != ENOSYS) {
    return -1;
  }
#endif
#ifdef __EMSCRIPTEN__
  // The browser's file system has no hard links, and one thread: look, then rename.
  struct stat st {};
  if (::lstat(to, &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return std::rename(from, to);
#else
  // link() fails with EEXIST when `to` exists, so nothing is overwritten; a plain rename would
  // replace it.
  if (::link(from, to) != 0) {
    return -1;
  }
  ::unlink(from);
  return 0;
#endif
}

// A 32-bit integer, checked on the parsed number itself (an unsigned 64-bit value must not wrap).
bool asInt32(const nlohmann::json& v, int& out) {
  // The parser stores non-negative integers as unsigned, so the signed branch below sees the
  // negative ones. Cast without the check, 4294967297 would become 1.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > std::uint64_t(INT32_MAX)) {
      return false;
    }
    out = int(u);
    return true;
  }
  if (!v.is_number_integer()) {
    return false;
  }
  const auto s = v.get<std::int64_t>();
  if (s < INT32_MIN || s > INT32_MAX) {
    return false;
  }
  out = int(s);
  return true;
}

size_t skipSpace(std::string_view t, size_t i) {
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) {
    ++i;
  }
  return i;
}

// The end of the JSON string that opens at t[i] (one past its closing quote), or npos when cut short.
size_t stringEnd(std::string_view t, size_t i) {
  for (++i; i < t.size(); ++i) {
    if (t[i] == '\\') {
      ++i;
    } else if (t[i] == '"') {
      return i + 1;
    } else if (t[i] == '\n') {
      return std::string_view::npos;  // a string never spans lines in a file we wrote
    }
  }
  return std::string_view::npos;
}

// What a damaged file still says: every "key": integer pair at the top level, found by a scan that
// tracks nesting (outside strings) and steps over whatever it cannot read. A later pair wins, as in a
// whole file.
std::map<std::string, int, std::less<>> salvage(std::string_view t) {
  std::map<std::string, int, std::less<>> out;
  int depth = 0;
  size_t i = 0;
  while (i < t.size()) {
    const char c = t[i];
    if (c == '{' || c == '[') {
      ++depth;
      ++i;
      continue;
    }
    if (c == '}' || c == ']') {
      depth = depth > 0 ? depth - 1 : 0;
      ++i;
      continue;
    }
    if (c != '"') {
      ++i;
      continue;
    }
    const size_t end = stringEnd(t, i);
    if (end == std::string_view::npos) {
      ++i;
      continue;
    }
    const size_t colon = skipSpace(t, end);
    if (depth > 1 || colon >= t.size() || t[colon] != ':') {
      i = end;
      continue;
    }
    const size_t v = skipSpace(t, colon + 1);
    size_t vEnd = v;
    while (vEnd < t.size() && (t[vEnd] == '-' || (t[vEnd] >= '0' && t[vEnd] <= '9'))) {
      ++vEnd;
    }
    // A number cut short by the damage (no delimiter after it) may have lost digits: not taken.
    const bool delimited = vEnd < t.size() && std::string_view(" \t\r\n,}").find(t[vEnd]) != std::string_view::npos;
    const auto key = nlohmann::json::parse(t.substr(i, end - i), nullptr, false);
    const auto value = vEnd > v && delimited ? nlohmann::json::parse(t.substr(v, vEnd - v), nullptr, false)
                                             : nlohmann::json(nlohmann::json::value_t::discarded);
    int n = 0;
    if (key.is_string() && asInt32(value, n)) {
      out[key.get<std::string>()] = n;
    }
    i = vEnd > v ? vEnd : v;
  }
  return out;
}

}  // namespace

fs::path Prefs::defaultPath() {
#ifdef __EMSCRIPTEN__
  return fs::path(kWebDataDir) / "bounce-brawl" / "prefs.json";
#endif
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
    return fs::path(x) / "bounce-brawl" / "prefs.json";
  }
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / ".local" / "share" / "bounce-brawl" / "prefs.json";
}

fs::path Prefs::defaultCacheDir() {
#ifdef __EMSCRIPTEN__
  return fs::path(kWebDataDir) / "bounce-brawl" / "cache";
#endif
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) {
    return fs::path(x) / "bounce-brawl";
  }
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / ".cache" / "bounce-brawl";
}

Prefs::Prefs(fs::path file) : path_(std::move(file)) {
  const FileText f = readFileBounded(path_.string(), kMaxFileSize, /*followLinks=*/false);
  if (f.status == FileText::Absent) {
    return;
  }
  if (f.status == FileText::NotRegular) {
    loadFailed_ = true;
    report("preferences path " + shown(path_) + " " + f.why + "; it is left alone and nothing will be saved");
    return;
  }
  nlohmann::json j;
  if (f.ok()) {
    j = nlohmann::json::parse(f.text, nullptr, false);
  }
  if (!f.ok() || j.is_discarded() || !j.is_object()) {
    corrupt_ = loadFailed_ = true;
    if (f.ok()) {
      values_ = salvage(f.text);
    }
    const std::string kept = values_.empty() ? "starting from defaults"
                                             : "read the " + std::to_string(values_.size()) + " value(s) still in it";
    report("preferences file " + shown(path_) + (f.ok() ? " is corrupt" : " is unreadable or corrupt: it " + f.why) +
           "; " + kept + " (it is kept beside as " + shown(path_.filename()) +
           ".bad or the next free .bad.N before it is written over)");
    return;
  }
  for (auto& [k, v] : j.items()) {
    int n = 0;
    if (asInt32(v, n)) {
      values_.emplace_hint(values_.end(), k, n);
    } else {
      other_.emplace(k, v.dump());
      report("preferences file " + shown(path_) + ": key \"" + printable(k) +
             "\" is not a 32-bit integer; read as absent and kept as it is");
    }
  }
}

// A missing key reads as 0; hasKey() tells it from a stored 0.
int Prefs::getInt(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

bool Prefs::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

bool Prefs::setInt(std::string_view key, int value) { return setInts({{key, value}}); }

bool Prefs::setInts(std::initializer_list<std::pair<std::string_view, int>> values) {
  for (const auto& [key, value] : values) {
    if (auto it = other_.find(key); it != other_.end()) {
      other_.erase(it);
    }
    values_[std::string(key)] = value;
  }
  return write();
}

// Tries the file's name with .bad, then .bad.1 up to .bad.99, and never replaces an earlier copy.
// On failure corrupt_ stays set, so a later write tries again before touching the file.
bool Prefs::keepCorrupt() {
  constexpr int kCopies = 100;
  for (int n = 0; n < kCopies; ++n) {
    fs::path bad = path_;
    bad += n == 0 ? std::string(".bad") : ".bad." + std::to_string(n);
    int r = -1;
    if (const int e = fault("rename-bad")) {
      errno = e;
    } else {
      r = renameNoReplace(path_.c_str(), bad.c_str());
    }
    if (r == 0) {
      report("kept the unreadable preferences as " + shown(bad));
      corrupt_ = false;
      return true;
    }
    if (errno == EEXIST || errno == ENOTEMPTY || errno == EISDIR) {
      continue;  // that name is taken
    }
    report("cannot keep the unreadable preferences " + shown(path_) + " (" + std::strerror(errno) +
           "); not writing over it");
    return false;
  }
  report("cannot keep the unreadable preferences " + shown(path_) + ": " + shown(path_.filename()) + ".bad to .bad." +
         std::to_string(kCopies - 1) + " are all taken; not writing over it");
  return false;
}

bool Prefs::write() {
  if (path_.empty()) {
    return true;
  }
  auto failed = [&](const std::string& what, int err) {
    report("cannot write preferences " + shown(path_) + ": " + what +
           (err ? std::string(": ") + std::strerror(err) : ""));
    return false;
  };
  const fs::path dir = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
  std::error_code ec;
  if (const int e = fault("mkdir")) {
    return failed("cannot make the folder", e);
  }
  fs::create_directories(dir, ec);
  if (ec) {
    return failed("cannot make the folder " + shown(dir), ec.value());
  }

  struct stat old {};
  bool hasOld = false;
  if (const int e = fault("lstat")) {
    return failed("cannot look at the file", e);
  }
  if (::lstat(path_.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) {
      return failed(std::string("it is ") + fileKind(old.st_mode) + ", not a regular file; left alone", 0);
    }
    hasOld = true;
  } else if (errno != ENOENT) {
    return failed("cannot look at the file", errno);
  }
  if (corrupt_ && hasOld && !keepCorrupt()) {
    return false;
  }
  corrupt_ = false;

  // Sorted keys, built in a sorted map: linear in the number of keys after the sort.
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) {
    j.emplace(k, v);
  }
  for (auto& [k, raw] : other_) {
    j.emplace(k, nlohmann::json::parse(raw));
  }
  // Indented for the player to read; compact when that would pass the size the next start reads.
  std::string text = j.dump(2) + "\n";
  if (text.size() > kMaxFileSize) {
    text = j.dump() + "\n";
  }
  if (text.size() > kMaxFileSize) {
    return failed("it would be larger than " + sizeText(kMaxFileSize) + ", which the next start could not read", 0);
  }

  removeStaleTemps(path_);
  fs::path tmp;
  int fd = createTempBeside(path_, tmp, [&] { return fault("open"); });
  if (fd < 0) {
    return failed("cannot make a temporary file", errno);
  }

  int err = 0;
  const char* step = nullptr;
  auto check = [&](const char* call, auto&& op) {
    if (step) {
      return;
    }
    if (const int e = fault(call)) {
      err = e;
      step = call;
    } else if (!op()) {
      err = errno;
      step = call;
    }
  };
  struct stat now {};
  if (hasOld && ::fstat(fd, &now) == 0 && (now.st_mode & 07777) != (old.st_mode & 07777)) {
    check("fchmod", [&] { return ::fchmod(fd, old.st_mode & 07777) == 0; });
  }
  check("write", [&] { return writeAll(fd, text); });
  check("fsync", [&] { return ::fsync(fd) == 0; });
  check("close", [&] { return ::close(std::exchange(fd, -1)) == 0; });
  if (fd >= 0) {
    ::close(fd);
  }
  check("rename", [&] { return std::rename(tmp.c_str(), path_.c_str()) == 0; });
  if (step) {
    ::unlink(tmp.c_str());
    return failed(std::string(step) + " failed", err);
  }
  persistWrite();
  // The rename is only durable once the folder is on disk too.
  const int e = fault("fsync-dir");
  const int dfd = e ? -1 : ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool synced = dfd >= 0 && ::fsync(dfd) == 0;
  const int derr = e ? e : errno;
  if (dfd >= 0) {
    ::close(dfd);
  }
  if (!synced) {
    return failed("written, but the folder could not be flushed to disk", derr);
  }
  return true;
}

}  // namespace bb
