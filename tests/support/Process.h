#pragma once
// Child processes for tests that signal the game or pull its display away while it runs (compiled
// once in Process.cpp).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace bb::test {

// Runs `command` under /bin/sh; with "exec" in front the pid is the command's own.
pid_t spawnShell(const std::string& command);

// The exit code (128 + the signal when one ended it); -1 after `seconds` without an end (then killed).
int waitExit(pid_t pid, double seconds);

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

std::string slurp(const std::filesystem::path& p);

// A trace as a finished run leaves it: every line a whole JSON object, the last one ended too.
bool wholeJsonLines(const std::string& text);

}  // namespace bb::test
