/*
 * Launches shell commands, reaps them under a time limit, and reads and checks text such as
 * traces. The pid from spawnShell goes to waitExit, which polls and collects the status. slurp's
 * result can feed wholeJsonLines.
 */
#include "tests/support/Process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace bb::test {

pid_t spawnShell(const std::string& command) {
  const pid_t pid = ::fork();
  // If exec fails, _exit ends the child without running the exit handlers or flushing the stdio
  // buffers inherited from the parent.
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

int waitExit(pid_t pid, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  // WNOHANG yields 0 while the child runs; after a kill, the blocking wait reaps it.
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

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool wholeJsonLines(const std::string& text) {
  if (text.empty() || text.back() != '\n') {
    return false;
  }
  // The check above guarantees that find succeeds here.
  for (size_t p = 0; p < text.size();) {
    const size_t e = text.find('\n', p);
    // With exceptions off, a bad or blank line parses to a discarded value, which is no object.
    if (!nlohmann::json::parse(text.substr(p, e - p), nullptr, false).is_object()) {
      return false;
    }
    p = e + 1;
  }
  return true;
}

}  // namespace bb::test
