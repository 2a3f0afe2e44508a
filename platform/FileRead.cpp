/*
 * Reads a file or descriptor whole into a string under a byte limit, and reports the outcome as a
 * status with a reason for messages. readFileBounded opens the path, checks kind and size on the
 * open descriptor, then leaves the reading to readFdBounded, which enforces the limit again by
 * itself. The text is empty on every outcome but Ok.
 */
#include "platform/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bb {

// A regular file would fall through to the last answer, so callers test S_ISREG first.
const char* fileKind(unsigned m) {
  if (S_ISDIR(m)) {
    return "a directory";
  }
  if (S_ISCHR(m)) {
    return "a character device";
  }
  if (S_ISBLK(m)) {
    return "a block device";
  }
  if (S_ISFIFO(m)) {
    return "a named pipe";
  }
  if (S_ISSOCK(m)) {
    return "a socket";
  }
  if (S_ISLNK(m)) {
    return "a symbolic link";
  }
  return "a special file";
}

// Uses a larger unit only when it divides evenly: 2048 gives "2 KB", but 1536 stays "1536 bytes".
std::string sizeText(size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) {
    return std::to_string(bytes >> 20) + " MB";
  }
  if (bytes >= 1024 && bytes % 1024 == 0) {
    return std::to_string(bytes >> 10) + " KB";
  }
  return std::to_string(bytes) + " bytes";
}

FileText readFdBounded(int fd, size_t limit) {
  FileText r;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      r.status = FileText::Failed;
      r.why = std::strerror(errno);
      r.text.clear();
      return r;
    }
    if (n == 0) {
      break;
    }
    // Tested before appending, so the text never exceeds the limit: with limit 10 and 8 bytes
    // held, 2 more pass and 3 are refused.
    if (r.text.size() + size_t(n) > limit) {
      r.status = FileText::TooLarge;
      r.why = "is larger than " + sizeText(limit);
      r.text.clear();
      return r;
    }
    r.text.append(buf, size_t(n));
  }
  r.status = FileText::Ok;
  return r;
}

FileText readFileBounded(const std::string& path, size_t limit, bool followLinks) {
  FileText r;
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    // Saved because the stat below may overwrite errno.
    const int e = errno;
    r.status = e == ENOENT ? FileText::Absent : FileText::Failed;
    r.why = std::strerror(e);
    struct stat st {};
    if (e == ELOOP && !followLinks) {
      r.status = FileText::NotRegular;
      r.why = "is a symbolic link, not a regular file";
    } else if (e == ENXIO && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      r.status = FileText::NotRegular;  // a socket (or a device without its driver) cannot be opened
      r.why = std::string("is ") + fileKind(st.st_mode) + ", not a regular file";
    }
    return r;
  }
  struct stat st {};
  // Asks the descriptor, not the path, so the file checked is the one read even if the path is
  // replaced meanwhile. A failure here keeps the default status, Failed.
  if (::fstat(fd, &st) != 0) {
    r.why = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    r.status = FileText::NotRegular;
    r.why = std::string("is ") + fileKind(st.st_mode) + ", not a regular file";
  } else if (st.st_size < 0 || uint64_t(st.st_size) > limit) {
    r.status = FileText::TooLarge;
    r.why = "is larger than " + sizeText(limit);
  } else {
    r = readFdBounded(fd, limit);  // the size may change while it is read; the bound still holds
  }
  ::close(fd);
  return r;
}

}  // namespace bb
