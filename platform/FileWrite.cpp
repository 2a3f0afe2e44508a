/*
 * Replaces a file by writing a temporary in the same directory and renaming it over the target.
 * replaceFile runs the steps in order: createTempBeside, writeAll, close, rename. removeStaleTemps
 * is separate and clears what killed writers left, judging by the process id that createTempBeside
 * put in the name.
 */
#include "platform/FileWrite.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

namespace bb {

namespace fs = std::filesystem;

int createTempBeside(const fs::path& file, fs::path& tmp, const std::function<int()>& fault) {
  std::random_device rd;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char tag[48];
    std::snprintf(tag, sizeof tag, ".%ld-%08x.tmp", long(::getpid()), unsigned(rd()));
    tmp = file;
    tmp += tag;
    int fd = -1;
    if (const int e = fault ? fault() : 0) {
      errno = e;
    } else {
      fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    }
    // Only a name already taken is worth another random tag; any other error, such as a missing
    // directory, would just repeat.
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  errno = EEXIST;
  return -1;
}

void removeStaleTemps(const fs::path& file) {
#ifndef __EMSCRIPTEN__  // one page, one writer
  const std::string prefix = file.filename().string() + ".";
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (!name.starts_with(prefix) || !name.ends_with(".tmp")) {
      continue;
    }
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      continue;
    }
    // The 4 is the length of ".tmp". For file "a", the name "a.1234-0a1b2c3d.tmp" leaves
    // "1234-0a1b2c3d", from which sscanf reads 1234 and stops at the dash.
    const std::string tag = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    const auto dash = tag.find('-');
    long pid = 0;
    bool stale = false;
    if (dash != std::string::npos && std::sscanf(tag.c_str(), "%ld", &pid) == 1 && pid > 0) {
      // Signal 0 delivers nothing and only probes the process. ESRCH alone means it is gone; EPERM
      // means it lives under another user, so its file stays.
      stale = pid != long(::getpid()) && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
    } else if (tag.size() == 8 && tag.find_first_not_of("0123456789abcdef") == std::string::npos) {
      stale = std::time(nullptr) - st.st_mtime > 3600;  // an older writer's name, without its process
    }
    if (stale) {
      ::unlink(e.path().c_str());
    }
  }
#else
  (void)file;
#endif
}

bool writeAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take only part of the bytes, so each round goes on from done. Empty input succeeds
    // without a call.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      if (n == 0) {
        // A zero return sets no errno, yet callers read it after false.
        errno = EIO;
      }
      return false;
    }
    done += size_t(n);
  }
  return true;
}

bool replaceFile(const fs::path& file, std::string_view bytes, std::string& error) {
  fs::path tmp;
  const int fd = createTempBeside(file, tmp);
  if (fd < 0) {
    error = std::string("cannot make a temporary file: ") + std::strerror(errno);
    return false;
  }
  const bool written = writeAll(fd, bytes);
  const int werr = errno;
  // close can report a write error that was delayed until then, so its result decides success too.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(tmp.c_str());
    error = std::string("cannot write: ") + std::strerror(written ? errno : werr);
    return false;
  }
  if (std::rename(tmp.c_str(), file.c_str()) != 0) {
    // The message is built before unlink, which could change errno.
    error = std::string("cannot rename the temporary over it: ") + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace bb
