#pragma once
// Runs the real command line with a scenario and collects its output (compiled once in Cli.cpp).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace bb::test {

struct CliResult {
  int exitCode = -1;
  std::string out;
  std::string err;
  // stdout lines that parse as JSON objects with a "frame" key: dumps and trace lines.
  std::vector<nlohmann::json> json() const;
  std::vector<nlohmann::json> dumps() const;
  std::vector<nlohmann::json> trace(const std::string& event = "") const;
};

// A scratch folder per test.
std::filesystem::path scratch(const std::string& name);

// Exit code of a run that `wallSeconds` stopped (that of timeout(1)).
inline constexpr int kTimedOut = 124;

// Runs `bounce-brawl --headless <args>` with the scenario text written to a file. With `wallSeconds`,
// a run still going after that many seconds of real time is stopped and exits with kTimedOut, so a
// run that never ends fails its test instead of hanging the suite.
CliResult runCli(const std::string& scenario, const std::string& args, const std::string& name, int wallSeconds = 0);

// A UI entity of that name is shown in a dump (listed in its ui.shown).
bool uiShown(const nlohmann::json& dump, const std::string& name);

// Finds an entity in a dump by name (first in creation order), or null json.
nlohmann::json entityIn(const nlohmann::json& dump, const std::string& name);

// Path of the built game binary, for tests that drive the real command line.
std::string binary();

}  // namespace bb::test
