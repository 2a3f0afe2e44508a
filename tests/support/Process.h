#pragma once
// Child processes for tests that signal the game or pull its display away while it runs.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace bb::test {

// Runs `command` under /bin/sh; with "exec" in front the pid is the command's own.
inline pid_t spawnShell(const std::string& command) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// The exit code (128 + the signal when one ended it); -1 after `seconds` without an end (then killed).
inline int waitExit(pid_t pid, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits up to `seconds` for `done()`.
template <class F>
bool waitFor(F&& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A trace as a finished run leaves it: every line a whole JSON object, the last one ended too.
inline bool wholeJsonLines(const std::string& text) {
  if (text.empty() || text.back() != '\n') return false;
  for (size_t p = 0; p < text.size();) {
    const size_t e = text.find('\n', p);
    if (!nlohmann::json::parse(text.substr(p, e - p), nullptr, false).is_object()) return false;
    p = e + 1;
  }
  return true;
}

}  // namespace bb::test
