// A session recorded as it is played (uneven frame times like a window's, the built-in player, the
// pointer, keys and stick) and played back by the real command line gives the same trace, byte for
// byte, from the recorded preferences and without touching the player's file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/AutoPlayer.h"
#include "app/KeyControl.h"
#include "app/Recorder.h"
#include "app/Session.h"
#include "tests/support/Cli.h"

namespace bb::test {
namespace {

namespace fs = std::filesystem;

// One headless session that records itself while a test drives it. Call until() to play on, copy
// the trace from `out`, and call replay() last, because it closes the session.
struct Live {
  // Declared before the session, so they are destroyed after it and outlive everything it writes
  // to them.
  std::ostringstream out, err;
  std::unique_ptr<Session> session;
  fs::path dir, record, prefs;
  int frame = 0;
  Live(const std::string& name, bool autoplay) : dir(scratch("record-" + name)) {
    record = dir / "session.txt";
    prefs = dir / "prefs.json";
    fs::remove(prefs);
    {
      // The inner block ends this object before the session is built on the same file.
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
  }
  // Frame times that wander like a real window's.
  void until(double t) {
    // Plays whole frames, so it may stop slightly past t. Unscaled time keeps the wait independent
    // of the game's time scale.
    while (session->engine().time().unscaledTime < t) {
      // The steps run 14, 21, 19, 17 and so on: since 7 and 9 share no factor, each nine frames
      // use every length from 14 to 22 ms once, 162 ms in all.
      session->frame((14.0 + double((frame * 7) % 9)) / 1000.0);
      // The counter lives across calls, so the resize happens once, after ten such rounds or about
      // 1.6 s, before any input the tests send.
      if (++frame == 90) {
        session->engine().setScreenSize(Vec2(720.0f, 1280.0f));  // resized
      }
    }
  }
  std::string replay(const std::string& name) {
    // Close before reading, so that the recording is finished when it is handed to the command
    // line as its input text.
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
        // getline drops the newline; it is put back because the result is compared byte for byte.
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
  // The names differ in one digit, 0 to 6, so their alphabetical order is also their age order.
  for (int n = 0; n < 7; ++n) {
    std::ofstream(dir / ("session-2026010" + std::to_string(n) + "-120000.txt")) << "seed 1\n";
  }
  std::ofstream(dir / "notes.txt") << "mine";
  const fs::path next = nextSessionFile(dir, kKeptSessions);
  std::ofstream(next) << "seed 2\n";
  int sessions = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    // Adds 1 for a matching name and 0 otherwise, which leaves notes.txt out of the count.
    sessions += e.path().filename().string().starts_with("session-");
  }
  EXPECT_EQ(sessions, kKeptSessions);
  EXPECT_FALSE(fs::exists(dir / "session-20260101-120000.txt")) << "the oldest went";
  EXPECT_TRUE(fs::exists(dir / "session-20260106-120000.txt"));
  EXPECT_TRUE(fs::exists(dir / "notes.txt")) << "only session files are touched";
}

}  // namespace
}  // namespace bb::test
