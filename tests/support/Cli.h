#pragma once
// Runs the real command line with a scenario and collects its output.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/Game.h"

namespace bb::test {

struct CliResult {
  int exitCode = -1;
  std::string out;
  std::string err;
  // stdout lines that parse as JSON objects with a "frame" key: dumps and trace lines.
  std::vector<nlohmann::json> json() const {
    std::vector<nlohmann::json> v;
    size_t p = 0;
    while (p < out.size()) {
      size_t e = out.find('\n', p);
      if (e == std::string::npos) e = out.size();
      auto j = nlohmann::json::parse(out.substr(p, e - p), nullptr, false);
      if (!j.is_discarded() && j.is_object()) v.push_back(j);
      p = e + 1;
    }
    return v;
  }
  std::vector<nlohmann::json> dumps() const {
    std::vector<nlohmann::json> v;
    for (auto& j : json())
      if (j.contains("entities")) v.push_back(j);
    return v;
  }
  std::vector<nlohmann::json> trace(const std::string& event = "") const {
    std::vector<nlohmann::json> v;
    for (auto& j : json())
      if (j.contains("event") && (event.empty() || j["event"] == event)) v.push_back(j);
    return v;
  }
};

// A scratch folder per test.
inline std::filesystem::path scratch(const std::string& name) {
  auto d = std::filesystem::temp_directory_path() /
           std::string("bb-test-").append(std::to_string(::getpid())).append("-").append(name);
  std::filesystem::create_directories(d);
  return d;
}

// Exit code of a run that `wallSeconds` stopped (that of timeout(1)).
inline constexpr int kTimedOut = 124;

// Runs `bounce-brawl --headless <args>` with the scenario text written to a file. With `wallSeconds`,
// a run still going after that many seconds of real time is stopped and exits with kTimedOut, so a
// run that never ends fails its test instead of hanging the suite.
inline CliResult runCli(const std::string& scenario, const std::string& args, const std::string& name,
                        int wallSeconds = 0) {
  const auto dir = scratch(name);
  const auto script = dir / "scenario.txt";
  std::ofstream(script) << scenario;
  const auto out = dir / "out.txt", err = dir / "err.txt";
  std::string cmd = wallSeconds > 0 ? "timeout " + std::to_string(wallSeconds) + " '" : std::string("'");
  // built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string
  cmd += binary() + "' --headless --script '" + script.string() + "' " + args + " > '" + out.string() + "' 2> '" +
         err.string() + "'";
  CliResult r;
  const int status = std::system(cmd.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

// Finds an entity in a dump by name (first in creation order), or null json.
inline nlohmann::json entityIn(const nlohmann::json& dump, const std::string& name) {
  for (auto& e : dump["entities"])
    if (e["name"] == name) return e;
  return nullptr;
}

}  // namespace bb::test
