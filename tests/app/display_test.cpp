// The windowed game when the display is missing, refuses OpenGL or goes away: the game's own message
// and exit code every time, never Xlib's text or a run that shows nothing for ever.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// A command's standard output.
std::string output(const std::string& command) {
  std::string out;
  if (FILE* f = ::popen(command.c_str(), "r")) {
    char buf[256];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
      out.append(buf, n);
    }
    ::pclose(f);
  }
  return out;
}

// The remembered window of a run, as x y w h.
std::string placeIn(const fs::path& prefs) {
  const bb::Prefs p(prefs);
  return std::to_string(p.getInt("WindowX")) + " " + std::to_string(p.getInt("WindowY")) + " " +
         std::to_string(p.getInt("WindowWidth")) + " " + std::to_string(p.getInt("WindowHeight"));
}

// Under a window manager (openbox, with a frame round the window) the first window is fitted with
// its frame, title bar and bottom edge on the screen, and every later start opens exactly where the
// last one was left: the frame never pushes it along.
TEST(Display, UnderAWindowManagerTheWindowFitsWithItsFrameAndStaysWhereItWasLeft) {
  VirtualDisplay x;
  if (!x.ok() || std::system("command -v openbox > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs Xvfb and openbox";
  }
  const pid_t wm = spawnShell("DISPLAY=" + x.name + " exec openbox > /dev/null 2>&1");
  ASSERT_TRUE(waitFor(
      [&] {
        return output("DISPLAY=" + x.name + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
               std::string::npos;
      },
      30));
  const auto dir = scratch("wm-place");
  fs::remove(dir / "p.json");
  std::vector<std::string> places;
  for (int start = 0; start < 3; ++start) {
    const pid_t run = spawnShell("DISPLAY=" + x.name + " SDL_AUDIODRIVER=dummy exec '" + binary() +
                                 "' --seed 2 --until 0.3 --prefs '" + (dir / "p.json").string() + "' 2> '" +
                                 (dir / "err.txt").string() + "' > /dev/null");
    ASSERT_EQ(waitExit(run, 180), 0) << slurp(dir / "err.txt");
    places.push_back(placeIn(dir / "p.json"));
  }
  ::kill(wm, SIGTERM);
  waitExit(wm, 10);
  int px = 0, py = 0, w = 0, h = 0;
  ASSERT_EQ(std::sscanf(places[0].c_str(), "%d %d %d %d", &px, &py, &w, &h), 4) << places[0];
  EXPECT_GT(py, 0) << "the title bar above the window is on the screen: " << places[0];
  EXPECT_LT(py + h, 1920) << "the frame's bottom edge is on the screen: " << places[0];
  EXPECT_GT(px, 0) << places[0];
  EXPECT_EQ(places[1], places[0]);
  EXPECT_EQ(places[2], places[0]);
}

// Without a window manager nobody carries out a fullscreen request, so F11 makes the window cover
// the screen itself, a second F11 brings it back as it was, and the windowed place is what is kept.
TEST(Display, WithoutAWindowManagerF11CoversTheScreenAndComesBack) {
  VirtualDisplay x;
  if (!x.ok() || std::system("command -v xdotool > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs Xvfb and xdotool";
  }
  const auto dir = scratch("f11");
  fs::remove(dir / "p.json");
  {
    bb::Prefs p(dir / "p.json");
    p.setInt("WindowX", 100);
    p.setInt("WindowY", 120);
    p.setInt("WindowWidth", 270);
    p.setInt("WindowHeight", 480);
  }
  const std::string display = "DISPLAY=" + x.name + " ";
  const pid_t run =
      spawnShell(display + "SDL_AUDIODRIVER=dummy exec '" + binary() + "' --seed 2 --until 600 --prefs '" +
                 (dir / "p.json").string() + "' 2> '" + (dir / "err.txt").string() + "' > /dev/null");
  std::string wid;
  ASSERT_TRUE(waitFor(
      [&] {
        return !(wid = output(display + "xdotool search --onlyvisible --name 'Bounce Brawl' 2>/dev/null")).empty();
      },
      60));
  wid.erase(wid.find('\n'));
  auto geometry = [&] {
    // "Position: 100,120 (screen: 0)" and "Geometry: 270x480"
    const std::string g = output(display + "xdotool getwindowgeometry " + wid);
    int gx = -1, gy = -1, gw = -1, gh = -1;
    const size_t at = g.find("Position: "), size = g.find("Geometry: ");
    if (at != std::string::npos && size != std::string::npos) {
      std::sscanf(g.c_str() + at, "Position: %d,%d", &gx, &gy);
      std::sscanf(g.c_str() + size, "Geometry: %dx%d", &gw, &gh);
    }
    return std::to_string(gx) + " " + std::to_string(gy) + " " + std::to_string(gw) + " " + std::to_string(gh);
  };
  EXPECT_TRUE(waitFor([&] { return geometry() == "100 120 270 480"; }, 30)) << geometry();
  std::system((display + "xdotool key --window " + wid + " F11").c_str());
  EXPECT_TRUE(waitFor([&] { return geometry() == "0 0 1080 1920"; }, 30)) << geometry();
  std::system((display + "xdotool key --window " + wid + " F11").c_str());
  EXPECT_TRUE(waitFor([&] { return geometry() == "100 120 270 480"; }, 30)) << geometry();
  ::kill(run, SIGTERM);
  EXPECT_EQ(waitExit(run, 60), 128 + SIGTERM) << slurp(dir / "err.txt");
  EXPECT_EQ(placeIn(dir / "p.json"), "100 120 270 480");
  EXPECT_EQ(bb::Prefs(dir / "p.json").getInt("WindowFullscreen"), 0);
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
