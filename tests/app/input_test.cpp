// Bad input through the real command line: every case ends with a clear message and its exit code,
// nothing hangs, grows without bound or reaches the terminal raw.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/Cli.h"
#include "tests/support/Process.h"

using namespace bb::test;
namespace fs = std::filesystem;

namespace {

// Runs the binary with raw arguments (no scenario added), at most 20 s.
CliResult runArgs(const std::string& args, const std::string& name) {
  const auto dir = scratch(name);
  const auto out = dir / "out.txt", err = dir / "err.txt";
  const std::string cmd =
      "timeout 20 '" + binary() + "' " + args + " > '" + out.string() + "' 2> '" + err.string() + "' < /dev/null";
  CliResult r;
  const int status = std::system(cmd.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto slurp = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

bool printableOnly(const std::string& s) {
  for (unsigned char c : s) {
    if ((c < 0x20 && c != '\n') || c == 0x7f) {
      return false;
    }
  }
  return true;
}

TEST(Input, BadCommandLinesExitTwoWithTheReason) {
  const auto dir = scratch("argv");
  const auto fifo = dir / "fifo";
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const auto huge = dir / "huge.txt";
  {
    std::ofstream out(huge);
    const std::string line = "at 1 dump\n";
    for (size_t n = 0; n <= (size_t(16) << 20) / line.size(); ++n) {
      out << line;
    }
  }
  struct Case {
    std::string args, expected;
  } cases[] = {
      {"--headless --until inf", "--until expects 'outcome' or a number of seconds from 0 to 1e7, got 'inf'"},
      {"--headless --until 1e308", "got '1e308'"},
      {"--headless --until nan", "got 'nan'"},
      {"--headless --until -1", "got '-1'"},
      {"--at nan", "--at expects a number of seconds from 0 to 1e7, got 'nan'"},
      {"--at inf", "got 'inf'"},
      {"--headless --seed 1 --seed 2", "--seed is given twice"},
      {"--headless --prefs a --prefs b", "--prefs is given twice"},
      {"--headless --headless", "--headless is given twice"},
      {"--headless --script /tmp", "cannot read scenario /tmp: is a directory, not a regular file"},
      {"--headless --script /dev/zero", "cannot read scenario /dev/zero: is a character device, not a regular file"},
      {"--headless --script '" + fifo.string() + "'", "is a named pipe, not a regular file"},
      {"--headless --script '" + huge.string() + "'", "is larger than 16 MB"},
      {"--headless --script '" + (dir / "none").string() + "'", "No such file or directory"},
      {"\"$(printf -- '--x\\033[2J\\007')\"", "unknown option '--x\\x1B[2J\\x07'"},
      {"--headless --until 1 --record \"$(printf -- '/dev/null/\\033[2J')\"",
       "cannot write the session record /dev/null/\\x1B[2J"},
  };
  for (const Case& c : cases) {
    const auto r = runArgs(c.args, "argv-run");
    EXPECT_EQ(r.exitCode, 2) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.args << ": " << r.err;
    EXPECT_TRUE(printableOnly(r.err)) << c.args;
  }
}

TEST(Input, ScenarioTextIsEscapedInMessagesAndAByteOrderMarkIsFine) {
  const auto prefs = (scratch("bom") / "p.json").string();
  const auto bom = runCli(
      "\xEF\xBB\xBF"
      "at 4 dump\nat 4 quit\n",
      "--seed 1 --prefs " + prefs, "bom");
  EXPECT_EQ(bom.exitCode, 0) << bom.err;
  EXPECT_EQ(bom.dumps().size(), 1u);

  const auto raw = runCli(std::string("at 1 dump\nat 2 \x1b]0;owned\x07\0x\n", 28), "--seed 1 --prefs " + prefs, "raw");
  EXPECT_EQ(raw.exitCode, 2);
  EXPECT_NE(raw.err.find("scenario.txt:2: expected a command"), std::string::npos) << raw.err;
  EXPECT_NE(raw.err.find("got '\\x1B]0;owned\\x07\\x00x'"), std::string::npos) << raw.err;
  EXPECT_TRUE(printableOnly(raw.err)) << raw.err;

  // A mark anywhere else is still a bad line, and it shows.
  const auto late = runCli(
      "at 1 dump\n\xEF\xBB\xBF"
      "at 2 quit\n",
      "--seed 1 --prefs " + prefs, "late-bom");
  EXPECT_EQ(late.exitCode, 2);
  EXPECT_NE(late.err.find("got '\\u{FEFF}at'"), std::string::npos) << late.err;
}

// A huge token is named by its start and its length: the message stays a line.
TEST(Input, AHugeTokenIsNotEchoedWhole) {
  const auto r = runCli("at 1 " + std::string(15u << 20, 'x') + "\n", "--seed 1", "huge-token");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("bytes)"), std::string::npos) << r.err.substr(0, 300);
  EXPECT_LT(r.err.size(), 2048u);
}

TEST(Input, StepsThatFindNothingAreCountedAndTheRunFails) {
  const auto prefs = (scratch("steps") / "p.json").string();
  const auto r = runCli("at 4 click Nothing\nat 4.1 press Nobody\nat 4.2 click Play\nat 5 dump\nat 5 quit\n",
                        "--seed 1 --prefs " + prefs, "steps");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("scenario.txt:1: click Nothing: no shown button"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("scenario.txt:2: press Nobody: no shown entity"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("bounce-brawl: 2 scenario steps failed"), std::string::npos) << r.err;
  EXPECT_EQ(r.dumps().size(), 1u);  // the run went on to its end
}

// Commands due in one frame run in file order, whatever their kind: a release followed by Retry
// lets go first, so the reloaded level's launcher is open; Retry followed by a release is the reverse.
TEST(Input, CommandsOfOneFrameRunInFileOrder) {
  const auto prefs = (scratch("order") / "p.json").string();
  auto run = [&](const std::string& sameFrame, const std::string& name) {
    return runCli("at 3.5 click Play\nat 7.0 press Char0\nat 7.1 drag 0 -200\n" + sameFrame + "at 8 dump\nat 8 quit\n",
                  "--seed 3 --prefs " + prefs, name);
  };
  const auto releaseFirst = run("at 7.5 release\nat 7.5 invoke Retry\n", "order-a");
  ASSERT_EQ(releaseFirst.exitCode, 0) << releaseFirst.err;
  ASSERT_EQ(releaseFirst.dumps().size(), 1u);
  EXPECT_EQ(releaseFirst.dumps()[0]["shared"]["DragAndShoot"]["Delay"], false);
  const auto retryFirst = run("at 7.5 invoke Retry\nat 7.5 release\n", "order-b");
  ASSERT_EQ(retryFirst.dumps().size(), 1u);
  EXPECT_EQ(retryFirst.dumps()[0]["shared"]["DragAndShoot"]["Delay"], true);
}

// A write that fails is never a success: the run ends with 1 and names the file; one file for both
// the record and the trace is refused before anything is written.
TEST(Input, FailedWritesAreReportedNamingTheFile) {
  const auto dir = scratch("writes");
  const std::string prefs = " --prefs '" + (dir / "p.json").string() + "'";
  struct Case {
    const char* name;
    std::string args;
    int exitCode;
    const char* says;
  } cases[] = {
      {"record", "--record /dev/full", 1, "cannot write the session record /dev/full: No space left on device"},
      {"trace", "--trace /dev/full", 1, "cannot write the trace /dev/full"},
      {"both", "--record '" + (dir / "x.txt").string() + "' --trace '" + (dir / "." / "x.txt").string() + "'", 2,
       "--record and --trace name the same file"},
  };
  for (const Case& c : cases) {
    const auto r = runCli("", "--seed 1 --until 1 " + c.args + prefs, std::string("writes-") + c.name, 60);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
  }
  EXPECT_FALSE(fs::exists(dir / "x.txt")) << "refused before anything was written";
}

// A headless run always ends: a pause nothing resumes ends it with a message, and a pause that is
// resumed runs on to the asked-for end.
TEST(Input, APauseNeverHoldsAHeadlessRunForEver) {
  const std::string prefs = " --prefs '" + (scratch("pause-end") / "p.json").string() + "'";
  const auto held = runCli("at 3.5 click Play\nat 4 key escape\n", "--seed 2 --until 10" + prefs, "pause-held", 60);
  EXPECT_EQ(held.exitCode, 1) << held.err;
  EXPECT_NE(held.err.find("paused at 4"), std::string::npos) << held.err;
  EXPECT_NE(held.err.find("nothing in the scenario resumes it"), std::string::npos) << held.err;
  const auto resumed = runCli("at 3.5 click Play\nat 4 key escape\nat 5 key escape\nat 10.5 dump\n",
                              "--seed 2 --until 10" + prefs, "pause-resumed", 60);
  EXPECT_EQ(resumed.exitCode, 0) << resumed.err;
  EXPECT_EQ(resumed.dumps().size(), 1u) << "the program's clock passed 10 s, the game's had not";
}

TEST(Input, TheSummaryReportsTheLastOutcomeAfterTheLevelWasLeft) {
  const auto r = runCli("at 120 quit\n", "--autoplay --seed 3 --prefs " + (scratch("sum") / "p.json").string(), "sum");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto last = r.out.substr(r.out.rfind("outcome:"));
  EXPECT_NE(last.find(" won after "), std::string::npos) << last;
}

}  // namespace

namespace {

// SIGINT and SIGTERM end the current frame and the run cleanly: the trace is whole, up to date, and
// the exit code says which signal it was.
TEST(Input, StopSignalsEndTheRunWithACompleteTrace) {
  for (const int sig : {SIGINT, SIGTERM}) {
    const auto dir = scratch("signal" + std::to_string(sig));
    const auto trace = dir / "trace.jsonl", err = dir / "err.txt";
    fs::remove(trace);
    const pid_t game = spawnShell(
        "exec '" + binary() + "' --headless --autoplay --fps 20 --seed 5 --until 1e7 --prefs '" +
        (dir / "p.json").string() + "' --trace '" + trace.string() + "' 2> '" + err.string() + "' > /dev/null");
    // Well into the level: the splash is over and the trace has reached the file.
    ASSERT_TRUE(waitFor([&] { return slurp(trace).find("\"name\":\"Game\"") != std::string::npos; }, 90));
    ::kill(game, sig);
    EXPECT_EQ(waitExit(game, 60), 128 + sig);
    EXPECT_NE(slurp(err).find(sig == SIGINT ? "stopped by SIGINT" : "stopped by SIGTERM"), std::string::npos)
        << slurp(err);
    EXPECT_TRUE(wholeJsonLines(slurp(trace))) << "signal " << sig;
  }
}

}  // namespace
