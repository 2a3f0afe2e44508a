#pragma once
// Whole-file replacement beside the file: a fresh temporary (a unique name made with
// O_EXCL|O_NOFOLLOW, so nothing planted at a guessed name is ever written through), then a rename
// over the file. A reader sees the old file or the new one, never half of one.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace bb {

// Opens a new temporary beside `file`, named "<file>.<pid>-<random>.tmp"; returns its descriptor
// (mode 0666 less the umask) with the name in `tmp`, or -1 with errno set. `fault`, when given, is
// asked before each attempt and a non-zero answer fails it with that errno (a test seam).
int createTempBeside(const std::filesystem::path& file, std::filesystem::path& tmp,
                     const std::function<int()>& fault = {});

// Removes temporaries of `file` left by writers that were killed: those whose process is gone, and
// older ones without a process id that have not changed for an hour. Only regular files named as
// createTempBeside names them are touched.
void removeStaleTemps(const std::filesystem::path& file);

// Writes all of `bytes` to `fd`; false with errno set when it could not (a full disk among others).
bool writeAll(int fd, std::string_view bytes);

// Replaces `file` with `bytes` through a temporary (no fsync: for files that can be made again,
// like caches). False with `error` set ("cannot ...: reason") when it failed; nothing is left behind.
bool replaceFile(const std::filesystem::path& file, std::string_view bytes, std::string& error);

}  // namespace bb
