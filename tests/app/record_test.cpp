// A session recorded as it is played (uneven frame times like a window's, the built-in player, the
// pointer, keys and stick) and played back by the real command line gives the same trace, byte for
// byte, from the recorded preferences and without touching the player's file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/AutoPlayer.h"
#include "app/KeyControl.h"
#include "app/Recorder.h"
#include "app/Scenario.h"
#include "app/Session.h"
#include "content/Ladder.h"
#include "content/MetaTuning.h"
#include "flow/Progress.h"
#include "platform/Engine.h"
#include "tests/support/Cli.h"

namespace bb::test {
namespace {

namespace fs = std::filesystem;

struct Live {
  std::ostringstream out, err;
  std::unique_ptr<Session> session;
  fs::path dir, record, prefs;
  int frame = 0;
  // `today`: the date the session's DAILY button plays, in place of the clock's (0: the clock's).
  Live(const std::string& name, bool autoplay, int today = 0) : dir(scratch("record-" + name)) {
    record = dir / "session.txt";
    prefs = dir / "prefs.json";
    fs::remove(prefs);
    {
      Prefs p(prefs);
      p.setInt("Level", 3);  // the replay must start from the player's level, not from 0
    }
    Options o;
    o.headless = true;
    o.trace = "-";
    o.prefs = prefs.string();
    o.record = record.string();
    o.autoplay = autoplay;
    o.size = Vec2(600.0f, 1000.0f);
    session = std::make_unique<Session>(o, out, err);
    EXPECT_TRUE(session->init());
    if (today != 0) {
      session->engine().state<DailyRun>().today = today;
    }
    EXPECT_TRUE(session->beginRecording());
  }
  // Frame times that wander like a real window's.
  void until(double t) {
    while (session->engine().time().unscaledTime < t) {
      session->frame((14.0 + double((frame * 7) % 9)) / 1000.0);
      if (++frame == 90) {
        session->engine().setScreenSize(Vec2(720.0f, 1280.0f));  // resized
      }
    }
  }
  std::string replay(const std::string& name) {
    session->close();
    std::ifstream in(record);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const CliResult r = runCli(text, "--trace -", "replay-" + name);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The trace lines; the replayed built-in player also prints its summary line.
    std::string trace;
    std::istringstream lines(r.out);
    for (std::string l; std::getline(lines, l);) {
      if (l.starts_with("{")) {
        trace += l + "\n";
      }
    }
    return trace;
  }
};

TEST(Record, AnAutoplaySessionReplaysToTheSameTrace) {
  Live live("autoplay", true);
  live.until(14.0);
  const std::string trace = live.out.str();
  ASSERT_NE(trace.find("\"tag\":\"Player2\""), std::string::npos) << "something was launched";
  EXPECT_EQ(live.replay("autoplay"), trace);
  Prefs after(live.prefs);
  EXPECT_EQ(after.getInt("Level"), 3) << "the replay played in memory";
}

// The daily level played in a session is the one of the day it was played, whenever it is replayed.
TEST(Record, ADailyPlaysTheSameLevelWhenReplayedAnotherDay) {
  Live live("daily", false, 20200202);
  live.until(4.0);
  // A tap on the button, as the window hands it over (and records it).
  const Vec2 at = UiLayout::fit(live.session->engine().screenSize()).toPixels(tuning::kDailyButtonAt);
  live.session->pointerPress(at);
  live.until(4.1);
  live.session->pointerRelease(at);
  live.until(12.0);
  EXPECT_EQ(live.session->engine().state<CurrentLevel>().number, dailyLevel(20200202, 3, 50));
  const std::string trace = live.out.str();
  EXPECT_EQ(live.replay("daily"), trace);
}

TEST(Record, PointerKeysAndStickReplayToTheSameTrace) {
  Live live("input", false);
  Session& s = *live.session;
  live.until(3.3);
  s.keys().keyDown(Key::Confirm);  // PLAY
  s.keys().keyUp(Key::Confirm);
  live.until(4.0);
  Vec2 at;
  ASSERT_TRUE(readyLauncher(s.engine(), at));
  s.pointerPress(at);
  for (int k = 1; k <= 10; ++k) {
    // Fractional on purpose: k = 3 gives an offset of 9, -65.1, which must survive being written
    // as text and read back, or the two traces part.
    s.pointerMove(at + Vec2(3.0f * float(k), -21.7f * float(k)));
    live.until(4.0 + 0.03 * k);
  }
  s.pointerRelease(s.engine().pointerPosition());
  live.until(8.0);
  // A second launcher need not be ready by now, so this part is optional and the checks below do
  // not ask for a stick line.
  if (readyLauncher(s.engine(), at)) {
    s.keys().setStick(Vec2(0.2f, -0.9f));
    live.until(8.6);
    s.keys().setStick(Vec2(0.0f));
    s.keys().keyDown(Key::Confirm);
  }
  live.until(10.0);
  const std::string trace = live.out.str();
  ASSERT_NE(trace.find("\"tag\":\"Player2\""), std::string::npos);
  // Read while the session is still open, so the lines looked for must already have reached the
  // file.
  std::ifstream in(live.record);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find(" press "), std::string::npos);
  EXPECT_NE(text.find(" key enter down"), std::string::npos);
  EXPECT_NE(text.find(" 720 1280\n"), std::string::npos) << "the resize, on its frame line";
  EXPECT_EQ(live.replay("input"), trace);
}

TEST(Record, AWindowKeepsTheLastFewSessions) {
  const fs::path dir = scratch("sessions") / "sessions";
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (int n = 0; n < 7; ++n) {
    std::ofstream(dir / ("session-2026010" + std::to_string(n) + "-120000.txt")) << kRecordingHeader << "\nseed 1\n";
  }
  std::ofstream(dir / "notes.txt") << "mine";
  // Named like a session, but not one the game wrote; and a link named like one.
  std::ofstream(dir / "session-20250101-120000.txt") << "my own notes";
  std::ofstream(dir.parent_path() / "victim.txt") << kRecordingHeader << "\n";
  fs::create_symlink(dir.parent_path() / "victim.txt", dir / "session-20250102-120000.txt");
  std::string error;
  const fs::path next = nextSessionFile(dir, kKeptSessions, error);
  ASSERT_FALSE(next.empty()) << error;
  std::ofstream(next) << kRecordingHeader << "\nseed 2\n";
  // The new session is named by today's date, whatever year that is; the two planted names are not
  // the game's.
  int sessions = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    sessions += name.starts_with("session-") && !name.starts_with("session-2025");
  }
  EXPECT_EQ(sessions, kKeptSessions);
  EXPECT_FALSE(fs::exists(dir / "session-20260101-120000.txt")) << "the oldest went";
  EXPECT_TRUE(fs::exists(dir / "session-20260106-120000.txt"));
  EXPECT_TRUE(fs::exists(dir / "notes.txt")) << "only session files are touched";
  EXPECT_TRUE(fs::exists(dir / "session-20250101-120000.txt")) << "only the game's own";
  EXPECT_TRUE(fs::is_symlink(dir / "session-20250102-120000.txt")) << "a link is never followed";
  EXPECT_TRUE(fs::exists(dir.parent_path() / "victim.txt"));
}

// A linked sessions folder is neither pruned nor written into; a link planted at the next name is
// never written through.
TEST(Record, LinksNeverCarryARecordingElsewhere) {
  const fs::path root = scratch("session-links");
  fs::remove_all(root);
  fs::create_directories(root / "elsewhere");
  for (int n = 1; n <= 6; ++n) {
    std::ofstream(root / "elsewhere" / ("session-2026010" + std::to_string(n) + "-120000.txt"))
        << kRecordingHeader << "\n";
  }
  fs::create_directory_symlink(root / "elsewhere", root / "sessions");
  std::string error;
  EXPECT_TRUE(nextSessionFile(root / "sessions", kKeptSessions, error).empty());
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "elsewhere"), fs::directory_iterator()), 6);

  const fs::path dir = root / "own";
  error.clear();
  const fs::path next = nextSessionFile(dir, kKeptSessions, error);
  ASSERT_FALSE(next.empty()) << error;
  fs::create_symlink(root / "target.txt", next);  // dangling, at the very name
  Recorder r;
  EXPECT_FALSE(r.open(next, /*fresh=*/true, error));
  EXPECT_FALSE(fs::exists(root / "target.txt"));
}

// A session that ends under the pause panel replays to its last frame like any other.
TEST(Record, ASessionEndingPausedReplays) {
  Live live("paused", false);
  Session& s = *live.session;
  live.until(3.3);
  s.keys().keyDown(Key::Confirm);  // PLAY
  s.keys().keyUp(Key::Confirm);
  live.until(4.5);
  s.keys().keyDown(Key::Escape);  // the pause
  s.keys().keyUp(Key::Escape);
  live.until(6.0);
  ASSERT_TRUE(s.engine().paused());
  EXPECT_EQ(live.replay("paused"), live.out.str());
}

// Playing back what is not a whole recording ends at once, says what is missing and leaves the
// player's preferences as they were.
TEST(Record, ARecordingWithoutFramesEndsAndTouchesNothing) {
  struct Case {
    const char* name;
    std::string text;
    int exitCode;
    const char* says;
  } cases[] = {
      {"header", std::string(kRecordingHeader) + "\nseed 3\nsize 540 960\npref LevelCount 7\nautoplay\n", 1,
       "without frames"},
      {"prefs", "seed 3\npref LevelCount 7\nautoplay casual\n", 1, "without frames"},
      {"empty", "", 2, "holds no commands"},
  };
  for (const Case& c : cases) {
    const fs::path prefs = scratch(std::string("replay-") + c.name) / "prefs.json";
    fs::remove(prefs);
    Prefs(prefs).setInt("LevelCount", 42);
    const CliResult r = runCli(c.text, "--prefs " + prefs.string(), std::string("replay-") + c.name, 60);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(Prefs(prefs).getInt("LevelCount"), 42) << c.name;
    EXPECT_EQ(Prefs(prefs).entries().size(), 1u) << c.name;
  }
}

// Any key a profile may hold reads back as itself: a space, '#', a quote or a line break cannot
// break the recording or slip a command into it; a key as older recordings wrote it still reads.
TEST(Record, PreferenceKeysReadBackAsThemselves) {
  const std::string keys[] = {"LevelCount",  "a b", "x#y",       "line\nat 0.5 quit", "\"quoted\"",
                              "back\\slash", "",    "tab\there", "\x01\x7f",          "Ba\xC5\x9F"};
  std::string text;
  for (const std::string& k : keys) {
    text += "pref " + Recorder::quotedKey(k) + " 5 # a comment\n";
  }
  text += "pref Plain 6\n";
  std::istringstream in(text);
  std::string error;
  const auto sc = parseScenario(in, "keys.txt", error);
  ASSERT_TRUE(sc) << error;
  ASSERT_EQ(sc->prefs.size(), std::size(keys) + 1);
  for (size_t i = 0; i < std::size(keys); ++i) {
    EXPECT_EQ(sc->prefs[i].first, keys[i]) << i;
    EXPECT_EQ(sc->prefs[i].second, 5) << i;
  }
  EXPECT_EQ(sc->prefs.back().first, "Plain");
  EXPECT_TRUE(sc->commands.empty()) << "nothing slipped in";
}

// A whole session of a profile with such keys replays to the same trace.
TEST(Record, AProfileWithAwkwardKeysReplays) {
  Live live("awkward-keys", true);
  live.session.reset();
  {
    Prefs p(live.prefs);
    p.setInt("a b", 1);
    p.setInt("x#y\nat 0.5 quit", 2);
  }
  Options o;
  o.headless = true;
  o.trace = "-";
  o.prefs = live.prefs.string();
  o.record = live.record.string();
  o.autoplay = true;
  live.out.str("");
  live.session = std::make_unique<Session>(o, live.out, live.err);
  ASSERT_TRUE(live.session->init());
  ASSERT_TRUE(live.session->beginRecording());
  live.until(6.0);
  const std::string trace = live.out.str();
  EXPECT_EQ(live.replay("awkward-keys"), trace);
}

}  // namespace
}  // namespace bb::test
