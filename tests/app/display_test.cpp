// The windowed game when the display is missing, refuses OpenGL or goes away: the game's own message
// and exit code every time, never Xlib's text or a run that shows nothing for ever.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Prefs.h"
#include "tests/support/Cli.h"
#include "tests/support/Process.h"

using namespace bb::test;
namespace fs = std::filesystem;

namespace {

// A small window: a fitted one fills the 1080x1920 virtual screen, and a software rasteriser under
// the sanitizers then draws so slowly on a loaded machine that the splash alone outlasts the waits.
std::string game(const fs::path& dir, const std::string& args) {
  return "'" + binary() + "' --seed 2 --size 270x480 --prefs '" + (dir / "p.json").string() + "' " + args + " 2> '" +
         (dir / "err.txt").string() + "' > /dev/null";
}

// A private virtual display for one test, gone with it. Xvfb picks a free number itself and
// writes it back: choosing one by hand races the other tests' displays, and a test that stops its
// display would then take another test's window with it.
struct VirtualDisplay {
  pid_t pid = -1;
  std::string name;
  explicit VirtualDisplay(const std::string& extra = "") {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) {
      return;
    }
    const auto dir = scratch("xvfb-" + std::to_string(::getpid()));
    const auto numberFile = dir / "display";
    fs::remove(numberFile);
    pid = spawnShell("exec Xvfb -displayfd 3 -screen 0 1080x1920x24 -nolisten tcp " + extra + " 3> '" +
                     numberFile.string() + "' > /dev/null 2>&1");
    if (waitFor([&] { return slurp(numberFile).find('\n') != std::string::npos; }, 30)) {
      std::string n = slurp(numberFile);
      n.erase(n.find('\n'));
      name = ":" + n;
      return;
    }
    stop();
  }
  ~VirtualDisplay() { stop(); }
  void stop() {
    if (pid <= 0) {
      return;
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
  bool ok() const { return !name.empty(); }
};

TEST(Display, WithoutOneTheGameSaysHowToPlayHeadless) {
  const auto dir = scratch("nodisplay");
  const pid_t bare = spawnShell("exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + game(dir, ""));
  EXPECT_EQ(waitExit(bare, 60), 2);
  const std::string err = slurp(dir / "err.txt");
  EXPECT_NE(err.find("bounce-brawl: no display found"), std::string::npos) << err;
  EXPECT_NE(err.find("--headless"), std::string::npos) << err;
  // A driver asked for by name is used as it is, whatever it shows.
  const pid_t chosen =
      spawnShell("exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                 game(dir, "--until 0.5"));
  EXPECT_NE(waitExit(chosen, 90), -1);
  EXPECT_EQ(slurp(dir / "err.txt").find("no display found"), std::string::npos);
}

// A start without a display says which display it could not reach, and records nothing: the
// player's recordings are neither pruned nor joined by an empty one.
TEST(Display, AFailedStartSaysWhyAndRecordsNothing) {
  struct Case {
    const char* name;
    const char* env;
    const char* why;
  } cases[] = {
      {"unset", "-u DISPLAY -u WAYLAND_DISPLAY", "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"unreachable", "-u WAYLAND_DISPLAY DISPLAY=:987", "DISPLAY=:987 cannot be reached"},
  };
  for (const Case& c : cases) {
    const auto dir = scratch(std::string("failed-start-") + c.name);
    const fs::path sessions = dir / "sessions";
    fs::remove_all(sessions);
    fs::create_directories(sessions);
    for (int n = 1; n <= 5; ++n) {
      std::ofstream(sessions / ("session-2026010" + std::to_string(n) + "-120000.txt"))
          << "# a recorded session: bounce-brawl --headless --script THIS_FILE plays it back\nseed 1\nframe 0.1\n";
    }
    const pid_t bare = spawnShell(std::string("exec env -u SDL_VIDEODRIVER ") + c.env + " " + game(dir, ""));
    EXPECT_EQ(waitExit(bare, 60), 2) << c.name;
    const std::string err = slurp(dir / "err.txt");
    EXPECT_NE(err.find(c.why), std::string::npos) << c.name << ": " << err;
    int kept = 0;
    for (const auto& e : fs::directory_iterator(sessions)) {
      kept += e.path().filename().string().starts_with("session-2026010");
      EXPECT_TRUE(e.path().filename().string().starts_with("session-2026010")) << c.name << ": " << e.path();
    }
    EXPECT_EQ(kept, 5) << c.name;
  }
}

TEST(Display, ARefusedOpenGlContextIsTheGamesOwnMessage) {
  VirtualDisplay x;
  if (!x.ok()) {
    GTEST_SKIP() << "no Xvfb";
  }
  const auto dir = scratch("glrefused");
  // Indirect rendering offers no OpenGL 3.3 core context: the request is refused by the server.
  const pid_t run = spawnShell("DISPLAY=" + x.name + " LIBGL_ALWAYS_INDIRECT=1 SDL_AUDIODRIVER=dummy exec " +
                               game(dir, "--until 0.5"));
  EXPECT_EQ(waitExit(run, 90), 1);
  const std::string err = slurp(dir / "err.txt");
  EXPECT_TRUE(err.find("bounce-brawl: the display or its OpenGL driver refused a request") != std::string::npos ||
              err.find("bounce-brawl: no OpenGL 3.3 core context") != std::string::npos)
      << err;
  EXPECT_EQ(err.find("X Error of failed request"), std::string::npos) << err;
}

TEST(Display, LosingTheDisplayStopsTheRunWithItsTraceComplete) {
  VirtualDisplay x;
  if (!x.ok()) {
    GTEST_SKIP() << "no Xvfb";
  }
  const auto dir = scratch("displaylost");
  const auto trace = dir / "trace.jsonl";
  fs::remove(trace);
  const pid_t run = spawnShell("DISPLAY=" + x.name + " SDL_AUDIODRIVER=dummy exec " +
                               game(dir, "--autoplay --until 600 --trace '" + trace.string() + "'"));
  ASSERT_TRUE(waitFor([&] { return slurp(trace).find("\"name\":\"Game\"") != std::string::npos; }, 90))
      << slurp(dir / "err.txt");
  x.stop();
  EXPECT_EQ(waitExit(run, 90), 1);
  const std::string err = slurp(dir / "err.txt");
  EXPECT_NE(err.find("bounce-brawl: lost the connection to the display"), std::string::npos) << err;
  EXPECT_EQ(err.find("X connection to"), std::string::npos) << err;
  EXPECT_TRUE(wholeJsonLines(slurp(trace))) << slurp(trace);
}

// A remembered window no display can show, or too small to play in, is replaced by the fitted
// one: the game opens, and the preferences hold a playable window afterwards. The cached atlas
// goes to $XDG_CACHE_HOME, nowhere beside the preferences.
TEST(Display, ABadRememberedWindowIsReplacedAndTheGameOpens) {
  VirtualDisplay x;
  if (!x.ok()) {
    GTEST_SKIP() << "no Xvfb";
  }
  for (const int size : {2147483647, 1}) {
    const auto dir = scratch("badwindow-" + std::to_string(size));
    fs::remove_all(dir / "cache");
    {
      bb::Prefs p(dir / "p.json");
      p.setInt("WindowWidth", size);
      p.setInt("WindowHeight", size);
    }
    const pid_t run = spawnShell("DISPLAY=" + x.name + " SDL_AUDIODRIVER=dummy XDG_CACHE_HOME='" +
                                 (dir / "cache").string() + "' exec '" + binary() + "' --seed 2 --until 0.3 --prefs '" +
                                 (dir / "p.json").string() + "' 2> '" + (dir / "err.txt").string() + "' > /dev/null");
    EXPECT_EQ(waitExit(run, 180), 0) << size << ": " << slurp(dir / "err.txt");
    const bb::Prefs after(dir / "p.json");
    EXPECT_GE(after.getInt("WindowWidth"), 180) << size;
    EXPECT_LE(after.getInt("WindowWidth"), 1080) << size;
    EXPECT_GE(after.getInt("WindowHeight"), 320) << size;
    EXPECT_LE(after.getInt("WindowHeight"), 1920) << size;
    EXPECT_TRUE(fs::exists(dir / "cache" / "bounce-brawl")) << "the atlas cache";
  }
}

// Without a sound card (as on a build machine) the window says so in one line of its own: the
// sound libraries' own failure lines stay off the terminal.
TEST(Display, WithoutASoundCardOneLineSaysTheGamePlaysSilently) {
  VirtualDisplay x;
  if (!x.ok()) {
    GTEST_SKIP() << "no Xvfb";
  }
  const auto dir = scratch("nosound");
  const pid_t run = spawnShell("DISPLAY=" + x.name + " exec env -u SDL_AUDIODRIVER " + game(dir, "--until 1"));
  EXPECT_EQ(waitExit(run, 120), 0) << slurp(dir / "err.txt");
  const std::string err = slurp(dir / "err.txt");
  EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
  if (!fs::exists("/proc/asound/cards") || slurp("/proc/asound/cards").find('[') == std::string::npos) {
    EXPECT_NE(err.find("the game plays without sound"), std::string::npos) << err;
  }
}

// In the sanitizer build this is the windowed run under the leak checker (the suppressions name the
// system libraries whose memory is theirs to keep); elsewhere a windowed autoplay that ends cleanly.
TEST(Display, AWindowedRunEndsCleanlyUnderTheLeakChecker) {
  VirtualDisplay x;
  if (!x.ok()) {
    GTEST_SKIP() << "no Xvfb";
  }
  const std::string source = BB_SOURCE_DIR;
  const auto dir = scratch("leaks");
  const pid_t run = spawnShell("DISPLAY=" + x.name + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=1 " +
                               "LSAN_OPTIONS=suppressions=" + source + "/tests/support/lsan-window.supp exec " +
                               game(dir, "--autoplay --until 4"));
  EXPECT_EQ(waitExit(run, 180), 0) << slurp(dir / "err.txt");
  EXPECT_EQ(slurp(dir / "err.txt").find("Sanitizer"), std::string::npos) << slurp(dir / "err.txt");
}

}  // namespace
