/*
 * Runs the game's binary through the shell on a scenario and turns what it printed into JSON that
 * tests can query. runCli writes the scenario into a folder from scratch(), sends both output
 * streams to files there and reads them back once the process has ended. scratch() also records
 * each folder in one process-wide set, whose destructor cleans up at exit. json() parses the
 * captured output afresh on each call, and dumps() and trace() filter its result.
 */
#include "tests/support/Cli.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>

namespace bb::test {

namespace {

// The scratch folders this process made go when it ends with every test passed (tens of thousands
// piled up in the temporary folder otherwise); a failure, or BB_KEEP_SCRATCH, keeps them to look at.
struct ScratchFolders {
  // A forked child that exits normally runs this destructor too; comparing process ids keeps it
  // from deleting folders its parent still uses.
  pid_t owner = ::getpid();
  std::set<std::filesystem::path> made;
  ScratchFolders() = default;
  ScratchFolders(const ScratchFolders&) = delete;
  ScratchFolders& operator=(const ScratchFolders&) = delete;
  ~ScratchFolders() {
    if (::getpid() != owner || made.empty()) {
      return;
    }
    if (std::getenv("BB_KEEP_SCRATCH") != nullptr || ::testing::UnitTest::GetInstance()->Failed()) {
      std::fprintf(stderr, "scratch folders kept: %s ...\n", made.begin()->string().c_str());
      return;
    }
    for (const auto& d : made) {
      // Taking the error code keeps a failed removal from throwing out of the destructor, which
      // would end the process.
      std::error_code ec;
      std::filesystem::remove_all(d, ec);
    }
  }
};

ScratchFolders& scratchFolders() {
  static ScratchFolders folders;
  return folders;
}

}  // namespace

std::vector<nlohmann::json> CliResult::json() const {
  std::vector<nlohmann::json> v;
  size_t p = 0;
  while (p < out.size()) {
    size_t e = out.find('\n', p);
    // The last line may lack its newline; it then ends at the end of the text, and p moves past it
    // to stop the loop.
    if (e == std::string::npos) {
      e = out.size();
    }
    // With exceptions off, a line that is not JSON comes back as discarded, so ordinary log text
    // among the output is skipped.
    auto j = nlohmann::json::parse(out.substr(p, e - p), nullptr, false);
    if (!j.is_discarded() && j.is_object()) {
      v.push_back(j);
    }
    p = e + 1;
  }
  return v;
}

std::vector<nlohmann::json> CliResult::dumps() const {
  std::vector<nlohmann::json> v;
  for (auto& j : json()) {
    if (j.contains("entities")) {
      v.push_back(j);
    }
  }
  return v;
}

std::vector<nlohmann::json> CliResult::trace(const std::string& event) const {
  std::vector<nlohmann::json> v;
  for (auto& j : json()) {
    // An empty event name selects every object that has an "event" key.
    if (j.contains("event") && (event.empty() || j["event"] == event)) {
      v.push_back(j);
    }
  }
  return v;
}

std::filesystem::path scratch(const std::string& name) {
  auto d = std::filesystem::temp_directory_path() /
           std::string("bb-test-").append(std::to_string(::getpid())).append("-").append(name);
  // An existing folder is kept with its contents, so a second run under the same name still finds
  // files such as saved preferences.
  std::filesystem::create_directories(d);
  scratchFolders().made.insert(d);
  return d;
}

CliResult runCli(const std::string& scenario, const std::string& args, const std::string& name, int wallSeconds) {
  const auto dir = scratch(name);
  const auto script = dir / "scenario.txt";
  std::ofstream(script) << scenario;
  const auto out = dir / "out.txt", err = dir / "err.txt";
  // Both branches end in the quote that opens the binary's path: 5 seconds gives "timeout 5 '",
  // zero just the quote.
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

nlohmann::json entityIn(const nlohmann::json& dump, const std::string& name) {
  for (auto& e : dump["entities"]) {
    if (e["name"] == name) {
      return e;
    }
  }
  return nullptr;
}

std::string binary() {
  const char* b = std::getenv("BB_BIN");
  // The bare name is looked up on the PATH by the shell.
  return b ? b : "bounce-brawl";
}

bool uiShown(const nlohmann::json& dump, const std::string& name) {
  const nlohmann::json& shown = dump["ui"]["shown"];
  return std::find(shown.begin(), shown.end(), name) != shown.end();
}

}  // namespace bb::test
