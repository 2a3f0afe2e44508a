#include "platform/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace bb {

namespace fs = std::filesystem;

fs::path Prefs::defaultPath() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "bounce-brawl" / "prefs.json";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / ".local" / "share" / "bounce-brawl" / "prefs.json";
}

Prefs::Prefs(fs::path file) : path_(std::move(file)) {
  std::error_code ec;
  if (!fs::exists(path_, ec)) return;
  std::ifstream in(path_, std::ios::binary);
  std::stringstream buf;
  if (in) buf << in.rdbuf();
  nlohmann::json j = nlohmann::json::parse(buf.str(), nullptr, false);
  if (!in || j.is_discarded() || !j.is_object()) {
    corrupt_ = true;
    std::fprintf(stderr, "bounce-brawl: preferences file %s is unreadable or corrupt; starting from defaults "
                 "(it will be kept as %s.bad)\n", path_.c_str(), path_.filename().c_str());
    return;
  }
  for (auto& [k, v] : j.items()) {
    if (v.is_number_integer() && v.get<long long>() >= INT32_MIN && v.get<long long>() <= INT32_MAX) {
      values_[k] = v.get<int>();
    } else {
      std::fprintf(stderr, "bounce-brawl: preferences file %s: key \"%s\" is not an integer; ignored\n",
                   path_.c_str(), k.c_str());
    }
  }
}

int Prefs::getInt(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

bool Prefs::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

bool Prefs::setInt(std::string_view key, int value) {
  values_[std::string(key)] = value;
  return write();
}

namespace {
bool fsyncPath(const fs::path& p, int flags) {
  int fd = ::open(p.c_str(), flags);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}
}  // namespace

bool Prefs::write() {
  if (path_.empty()) return true;
  std::error_code ec;
  if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
  if (corrupt_) {
    // Keep what could not be read, once, before it is replaced.
    fs::path bad = path_;
    bad += ".bad";
    fs::rename(path_, bad, ec);
    corrupt_ = false;
  }
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (auto& [k, v] : values_) j[k] = v;
  const std::string text = j.dump(2) + "\n";
  fs::path tmp = path_;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "bounce-brawl: cannot write preferences %s: %s\n", tmp.c_str(), std::strerror(errno));
    return false;
  }
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    done += size_t(n);
  }
  const bool wrote = done == text.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!wrote || std::rename(tmp.c_str(), path_.c_str()) != 0) {
    std::fprintf(stderr, "bounce-brawl: cannot write preferences %s: %s\n", path_.c_str(), std::strerror(errno));
    fs::remove(tmp, ec);
    return false;
  }
  fsyncPath(path_.has_parent_path() ? path_.parent_path() : fs::path("."), O_RDONLY | O_DIRECTORY);
  return true;
}

}  // namespace bb
