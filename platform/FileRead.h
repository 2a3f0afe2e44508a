#pragma once
// Bounded reads of whole input files (preferences, scenarios): only a regular file is read, never
// more than a given size, and opening never blocks (a FIFO without a writer is refused, not waited on).
#include <cstddef>
#include <string>

namespace bb {

struct FileText {
  enum Status { Ok, Absent, NotRegular, TooLarge, Failed } status = Failed;
  std::string text;
  std::string why;  // for messages: "is a directory, not a regular file", "larger than 1 MB", strerror
  bool ok() const { return status == Ok; }
};

// Reads the regular file at `path` (a symbolic link is followed only with `followLinks`).
FileText readFileBounded(const std::string& path, size_t limit, bool followLinks);
// Reads an open descriptor to its end (standard input: a pipe or terminal is fine), at most `limit`.
FileText readFdBounded(int fd, size_t limit);

// "a directory", "a named pipe", ... for an st_mode that is not a regular file.
const char* fileKind(unsigned mode);

// "1 MB", "16 MB", "512 bytes": the limit as the messages give it.
std::string sizeText(size_t bytes);

}  // namespace bb
