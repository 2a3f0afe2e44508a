// The ring through the real command line: a whole player run that lands a crowd in an empty ring and
// wins the level, and one that loses it, with what the trace and the dumps show of the ring, the bars
// and both end-of-level sequences, and the menu operation that follows each.
//
// The runs are deterministic for a seed. Each test runs its scenario once to find the frame of the
// outcome, then again with dumps placed around it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/Cli.h"

using namespace bb::test;
using nlohmann::json;

namespace {

// Play, then one launch of the launch character with the crowd spawned so far.
std::string launchAt(double t) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "at 3.5 click Play\n"
                "at %.2f press Char0\n"
                "at %.2f drag 0 -100\n"
                "at %.2f drag 0 -100\n"
                "at %.2f release\n",
                t, t + 0.1, t + 0.2, t + 0.4);
  return buf;
}

std::string at(double t, const std::string& command) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "at %.17g ", t);
  return buf + command + "\n";
}

// NOLINTNEXTLINE(bugprone-exception-escape): a test helper
struct Played {
  CliResult r;
  double landed = -1.0;       // the player's launched character becomes a fighter
  double firstEnemyIn = 1e9;  // the enemy's first launched character lands
  json outcome;
  int playerSteps = 0, enemySteps = 0;  // up to the outcome
  json lastStep;
};

Played run(const std::string& scenario, const std::string& name, uint64_t seed) {
  Played out;
  const auto prefs = scratch(name) / "prefs.json";
  std::filesystem::remove(prefs);
  out.r = runCli(scenario, "--trace - --seed " + std::to_string(seed) + " --prefs '" + prefs.string() + "'", name);
  for (const json& j : out.r.trace()) {
    const std::string ev = j["event"];
    if (ev == "tag" && j["name"] == "Char0" && j["tag"] == "PlayerFighter" && out.landed < 0) {
      out.landed = j["t"];
    }
    if (ev == "tag" && j["name"] == "Char0" && j["tag"] == "EnemyFighter") {
      out.firstEnemyIn = std::min(out.firstEnemyIn, j["t"].get<double>());
    }
    if (ev == "outcome" && out.outcome.is_null()) {
      out.outcome = j;
    }
    if (ev == "bar" && out.outcome.is_null()) {
      (j["side"] == "player" ? out.playerSteps : out.enemySteps)++;
      out.lastStep = j;
    }
  }
  return out;
}

json behavioursOf(const json& e) { return e.is_null() ? json::array() : e["behaviours"]; }
size_t countOf(const json& list, const std::string& what) {
  size_t n = 0;
  for (auto& b : list) {
    n += b == what ? 1 : 0;
  }
  return n;
}
bool shown(const json& dump, const std::string& name) {
  for (auto& s : dump["ui"]["shown"]) {
    if (s == name) {
      return true;
    }
  }
  return false;
}

TEST(RingCli, ACrowdLandsInAnEmptyRingAndWinsTheLevel) {
  constexpr uint64_t kSeed = 16;
  const std::string base = launchAt(8.1);  // three crowd members ride on it by then
  const Played first = run(base + "at 70 quit\n", "ring-win-1", kSeed);
  ASSERT_EQ(first.r.exitCode, 0) << first.r.err;
  ASSERT_GT(first.landed, 0.0) << "the launched character reaches the ring";
  ASSERT_LT(first.landed, first.firstEnemyIn) << "the ring is empty when it lands (pick another seed if not)";
  ASSERT_FALSE(first.outcome.is_null());
  ASSERT_EQ(first.outcome["winner"], "player");
  // The blue slider reaches 100 with the 51st net step in the player's favour.
  EXPECT_EQ(first.playerSteps - first.enemySteps, 51);
  EXPECT_EQ(first.lastStep["blue"], 101);

  // The launch cycle closes as it lands: the next launch character is cloned at once.
  bool nextLauncher = false;
  for (const json& c : first.r.trace("clone")) {
    if (c["name"] == "PlayerChar0(Clone)" && c["t"].get<double>() >= first.landed - 1e-9 &&
        c["t"].get<double>() <= first.landed + 0.02) {
      nextLauncher = true;
    }
  }
  EXPECT_TRUE(nextLauncher);

  const double won = first.outcome["t"];
  const Played second = run(base + at(first.landed + 1.5, "dump") + at(won, "dump") + at(won + 0.95, "dump") +
                                at(won + 1.0, "dump") + at(won + 5.45, "dump") + at(won + 5.5, "dump") +
                                at(won + 6.0, "click NextLevel") + at(won + 6.2, "dump") + at(won + 6.5, "quit"),
                            "ring-win-2", kSeed);
  ASSERT_EQ(second.r.exitCode, 0) << second.r.err;
  EXPECT_EQ(second.outcome, first.outcome) << "the dumps change nothing";
  const auto d = second.r.dumps();
  ASSERT_EQ(d.size(), 7u);

  // Alone in the ring: every fighter is a detached PLAYERAI that dances; the fireworks are wanted.
  const json& alone = d[0];
  EXPECT_EQ(alone["shared"]["RingBar"]["barboolhavaifısek"], true);
  size_t fighters = 0;
  for (auto& e : alone["entities"]) {
    if (e["tag"] != "PlayerFighter" || countOf(behavioursOf(e), "PLAYERAI") == 0) {
      continue;
    }
    ++fighters;
    EXPECT_EQ(e["params"]["Dance"], true) << e["name"];
    if (e["name"] != "Char0") {
      EXPECT_TRUE(e["parent"].is_null()) << e["name"] << " is detached as it lands";
    }
  }
  EXPECT_GE(fighters, 3u) << "the launched character and its crowd";
  const json launched = [&] {
    for (auto& e : alone["entities"]) {
      if (e["name"] == "Char0" && e["tag"] == "PlayerFighter") {
        return e;
      }
    }
    return json();
  }();
  EXPECT_EQ(countOf(behavioursOf(launched), "PLAYERAI"), 1u);
  EXPECT_GT(alone["ui"]["BlueBar"].get<double>(), 50.0) << "the blue slider climbs";

  // The win: confetti at once, the camera change at 1 s, the next-level panel at 5.5 s.
  EXPECT_EQ(d[1]["ui"]["BlueBar"], 100.0);
  EXPECT_EQ(entityIn(d[1], "Konfeti")["active"], true);
  EXPECT_EQ(entityIn(d[1], "Konfeti3")["active"], true);
  EXPECT_EQ(entityIn(d[1], "CameraAnimWin")["active"], false);
  EXPECT_EQ(d[1]["shared"]["RingScript"]["GameOver"], true);
  EXPECT_EQ(d[1]["shared"]["MenuManager"]["StartGameBool"], false);
  EXPECT_EQ(entityIn(d[2], "CameraAnimWin")["active"], false);
  EXPECT_EQ(entityIn(d[3], "CameraAnimWin")["active"], true);
  EXPECT_EQ(entityIn(d[3], "Camera")["active"], false);
  EXPECT_FALSE(shown(d[4], "NextLevelPanel"));
  EXPECT_TRUE(shown(d[5], "NextLevelPanel"));
  EXPECT_FALSE(shown(d[5], "GameOverPanel"));

  // Next level: the scene reloads with the counter raised.
  EXPECT_EQ(d[6]["scene"], "Game");
  EXPECT_EQ(d[6]["ui"]["LevelText"], "2");
  EXPECT_EQ(d[6]["ui"]["BlueBar"], 50.0);
  EXPECT_FALSE(shown(d[6], "NextLevelPanel"));
}

TEST(RingCli, ALossShowsTheGameOverPanelAndRetryKeepsTheLevel) {
  constexpr uint64_t kSeed = 2;
  const std::string base = launchAt(8.1);
  const Played first = run(base + "at 120 quit\n", "ring-loss-1", kSeed);
  ASSERT_EQ(first.r.exitCode, 0) << first.r.err;
  ASSERT_FALSE(first.outcome.is_null());
  ASSERT_EQ(first.outcome["winner"], "enemy") << "pick another seed if this one wins";
  EXPECT_EQ(first.enemySteps - first.playerSteps, 51);
  EXPECT_EQ(first.lastStep["red"], 101);

  const double lost = first.outcome["t"];
  const Played second = run(base + at(lost, "dump") + at(lost + 1.45, "dump") + at(lost + 1.5, "dump") +
                                at(lost + 2.0, "click Retry") + at(lost + 2.2, "dump") + at(lost + 2.5, "quit"),
                            "ring-loss-2", kSeed);
  ASSERT_EQ(second.r.exitCode, 0) << second.r.err;
  const auto d = second.r.dumps();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0]["ui"]["RedBar"], 100.0);
  EXPECT_EQ(entityIn(d[0], "CameraAnimWin")["active"], true) << "the camera changes at once";
  EXPECT_EQ(entityIn(d[0], "Camera")["active"], false);
  EXPECT_EQ(entityIn(d[0], "Konfeti")["active"], false);
  EXPECT_FALSE(shown(d[1], "GameOverPanel"));
  EXPECT_TRUE(shown(d[2], "GameOverPanel"));
  EXPECT_FALSE(shown(d[2], "NextLevelPanel"));
  for (const json& dump : {d[0], d[1], d[2]}) {
    EXPECT_EQ(dump["shared"]["RingScript"]["GameOver"], false) << "a loss never sets it";
  }
  EXPECT_EQ(d[3]["scene"], "Game");
  EXPECT_EQ(d[3]["ui"]["LevelText"], "1") << "retry keeps the level";
  EXPECT_FALSE(shown(d[3], "GameOverPanel"));
}

TEST(RingCli, AFighterLostWhileItsSideHoldsTheRingLeavesTheSideScoring) {
  // The player only presses Play: the enemy lands crowd after crowd in an empty ring. In these
  // levels an enemy fighter falls out while its side holds the ring alone, maybe with its bar-step
  // wait under way; the side's bar goes on to the end of the level all the same.
  for (const uint64_t seed : {11u, 15u, 24u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Played p = run("at 3.5 click Play\nat 60 quit\n", "ring-idle", seed);
    ASSERT_EQ(p.r.exitCode, 0) << p.r.err;
    ASSERT_FALSE(p.outcome.is_null()) << "the level ends";
    EXPECT_EQ(p.outcome["winner"], "enemy");
    EXPECT_EQ(p.playerSteps, 0);
    double lost = -1.0;
    for (const json& j : p.r.trace("destroy")) {
      if (j["tag"] == "EnemyFighter" && j["t"].get<double>() < p.outcome["t"].get<double>()) {
        lost = j["t"];
        break;
      }
    }
    EXPECT_GT(lost, 0.0) << "an enemy fighter goes before the outcome (pick another seed if not)";
  }
}

TEST(RingCli, ABossLevelDropsOneBossAndStillEndsByTheBars) {
  // A boss level played by the built-in player: one boss comes, and the level ends with an outcome
  // whether or not the boss falls; a level without a boss drops none.
  for (const auto& [level, skill] : {std::pair{10, "expert"}, std::pair{20, "lazy"}, std::pair{9, "expert"}}) {
    SCOPED_TRACE("level " + std::to_string(level) + " " + skill);
    const auto prefs = scratch("ring-boss") / "prefs.json";
    std::filesystem::remove(prefs);
    const CliResult r = runCli("",
                               std::string("--trace - --seed 4 --until outcome --autoplay ") + skill + " --level " +
                                   std::to_string(level) + " --prefs '" + prefs.string() + "'",
                               "ring-boss");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int bosses = 0;
    for (const json& j : r.trace("clone")) {
      bosses += j["name"] == "EnemyBoss(Clone)" ? 1 : 0;
    }
    EXPECT_EQ(bosses, level % 10 == 0 ? 1 : 0);
    EXPECT_EQ(r.trace("outcome").size(), 1u) << "the bars decide the level";
  }
}

}  // namespace
