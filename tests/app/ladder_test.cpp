// The ladder of levels: which recipe each level number gets, level 1 played exactly as before the
// ladder, --level on the real command line, and autoplayed runs through several levels.
#include "content/Ladder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <numeric>
#include <string>

#include "app/Session.h"
#include "tests/support/Cli.h"

using namespace bb;
using namespace bb::test;
namespace fs = std::filesystem;

namespace {

int32_t weight(const BoardMix& m, BoardKindId id) { return m[size_t(id)]; }

TEST(LadderRecipe, EachLevelNumberGetsItsRecipe) {
  const BoardMix everyOldKindOnce{1, 1, 1, 1, 0, 0, 0, 0, 0};
  struct Case {
    const char* name;
    int level;
    int sameAs;  // the designed row it plays (0: checked by the case itself)
    int round;
  };
  const Case cases[] = {
      {"first", 1, 1, 0},           {"absent_counter", 0, 1, 0},  {"damaged_counter", -7, 1, 0},
      {"last_designed", 50, 50, 0}, {"past_designed", 51, 41, 1}, {"end_of_round", 60, 50, 1},
      {"second_round", 61, 41, 2},  {"far", 500, 50, 5},          {"largest", INT_MAX, 0, kLadderRounds},
  };
  for (const Case& c : cases) {
    const LevelRecipe r = levelRecipe(c.level);
    EXPECT_EQ(r.round, c.round) << c.name;
    if (c.sameAs == 0) {
      continue;
    }
    const LevelRecipe row = levelRecipe(c.sameAs);
    EXPECT_EQ(r.playerMix, row.playerMix) << c.name;
    EXPECT_EQ(r.enemyMix, row.enemyMix) << c.name;
    EXPECT_EQ(r.boss, row.boss) << c.name;
    EXPECT_EQ(r.ring, row.ring) << c.name;
    if (c.round == 0) {
      EXPECT_EQ(r.name, row.name) << c.name;
      EXPECT_EQ(r.relaunchSeconds, row.relaunchSeconds) << c.name;
    } else {
      EXPECT_EQ(r.name.rfind(row.name + " +", 0), 0u) << c.name << ": " << r.name;
      EXPECT_LT(r.relaunchSeconds, row.relaunchSeconds) << c.name << ": a round past the designed levels is harder";
    }
  }
  // Level 1 is the game as it always was.
  const LevelRecipe one = levelRecipe(1);
  EXPECT_EQ(one.playerMix, everyOldKindOnce);
  EXPECT_EQ(one.enemyMix, everyOldKindOnce);
  EXPECT_EQ(one.launchMin, 1);
  EXPECT_EQ(one.launchMax, 6);
  EXPECT_EQ(one.relaunchSeconds, 4.0);
  EXPECT_EQ(one.enemyStepSeconds, 1.5);
  EXPECT_FALSE(one.boss);
  EXPECT_EQ(levelRecipe(500).relaunchSeconds, levelRecipe(1000).relaunchSeconds) << "the rounds stop rising";
  EXPECT_EQ(levelRecipe(500).enemyStepSeconds, levelRecipe(1000).enemyStepSeconds) << "the rounds stop rising";
}

TEST(LadderRecipe, EveryLevelIsPlayable) {
  for (int level = 1; level <= 520; ++level) {
    const LevelRecipe r = levelRecipe(level);
    const std::string at = "level " + std::to_string(level);
    EXPECT_GE(r.launchMin, 1) << at;
    EXPECT_LE(r.launchMin, r.launchMax) << at;
    EXPECT_LE(r.launchMax, 6) << at;
    EXPECT_GE(r.relaunchSeconds, 2.0) << at;
    EXPECT_GE(r.enemyStepSeconds, 0.6) << at;  // the floor of the rounds past the designed levels
    EXPECT_GT(std::accumulate(r.playerMix.begin(), r.playerMix.end(), 0), 0) << at;
    EXPECT_GT(std::accumulate(r.enemyMix.begin(), r.enemyMix.end(), 0), 0) << at;
    EXPECT_EQ(r.boss, level % 10 == 0) << at;
    EXPECT_FALSE(r.name.empty()) << at;
  }
  // The new kinds come in early, and then stay.
  EXPECT_GT(weight(levelRecipe(3).playerMix, BoardKindId::ThreeX), 0);
  EXPECT_GT(weight(levelRecipe(5).playerMix, BoardKindId::Shield), 0);
  EXPECT_GT(weight(levelRecipe(30).enemyMix, BoardKindId::ThreeX), 0);
  EXPECT_GT(weight(levelRecipe(30).enemyMix, BoardKindId::Shield), 0);
}

TEST(LadderRecipe, TheLevelIsTheCounterAsTheLabelShowsIt) {
  struct Case {
    int32_t counter;
    int level;
  };
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{7, 7}, Case{-3, 1}, Case{INT32_MAX, INT32_MAX}}) {
    EXPECT_EQ(levelOfCounter(c.counter), c.level) << c.counter;
  }
}

// 64-bit FNV-1a of a file's bytes.
uint64_t digest(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string s((std::istreambuf_iterator<char>(in)), {});
  uint64_t h = 1469598103934665603ull;
  for (const unsigned char ch : s) {
    h = (h ^ ch) * 1099511628211ull;
  }
  return h;
}

// Traces of level 1 as the game plays it: a fresh counter and --level 1 must play them byte for
// byte. A deliberate change of level 1's play (tuning, physics, the course) takes new digests here,
// as it takes a new table in `make balance`; the last was Bullet's GJK replaced by an exact
// capsule-box test.
TEST(LadderLevelOne, PlaysTheTracesOfTheGameBeforeTheLadder) {
  struct Case {
    const char* skill;
    int seed;
    uint64_t before;
  };
  const Case cases[] = {
      {"lazy", 1, 0xe3b69c35812676fbull},
      {"casual", 2, 0x2b0432d17a11b273ull},
      {"expert", 3, 0x036805087acc217dull},
  };
  for (const Case& c : cases) {
    for (const char* level : {"", " --level 1"}) {
      const std::string name = std::string("ladder-one-") + c.skill + (*level ? "-given" : "");
      const fs::path dir = scratch(name);
      fs::remove(dir / "p.json");
      const auto r = runCli("",
                            std::string("--autoplay ") + c.skill + " --seed " + std::to_string(c.seed) +
                                " --until outcome --prefs " + (dir / "p.json").string() + " --trace " +
                                (dir / "t.jsonl").string() + level,
                            name, 120);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(digest(dir / "t.jsonl"), c.before)
          << c.skill << " seed " << c.seed << level << ": 0x" << std::hex << digest(dir / "t.jsonl");
    }
  }
}

TEST(LadderCli, LevelStartsThereShowsItsNameAndLeavesTheStoredCounter) {
  const fs::path dir = scratch("ladder-level");
  const fs::path prefs = dir / "p.json";
  fs::remove(prefs);
  ASSERT_TRUE(Prefs(prefs).setInt("LevelCount", 4));
  const auto r = runCli("at 4 dump\nat 4.5 invoke NextLevel\nat 5 dump\nat 5 quit\n",
                        "--seed 2 --level 20 --prefs " + prefs.string(), "ladder-level");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto d = r.dumps();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0]["ui"]["LevelText"], "20");
  EXPECT_EQ(d[0]["level"]["number"], 20);
  EXPECT_EQ(d[0]["level"]["name"], levelRecipe(20).name);
  EXPECT_EQ(d[1]["level"]["number"], 21);
  EXPECT_EQ(d[1]["level"]["name"], levelRecipe(21).name);
  EXPECT_EQ(Prefs(prefs).getInt("LevelCount"), 4) << "a level tried from the command line keeps the player's";

  const auto plain = runCli("at 4 dump\nat 4 quit\n", "--seed 2 --prefs " + prefs.string(), "ladder-level-plain");
  ASSERT_EQ(plain.dumps().size(), 1u);
  EXPECT_EQ(plain.dumps()[0]["level"]["number"], 4) << "without --level the stored counter decides";
  EXPECT_EQ(plain.dumps()[0]["level"]["name"], levelRecipe(4).name);
}

TEST(LadderCli, LevelTakesAWholeNumberFromOne) {
  struct Case {
    const char* value;
    std::optional<int> level;  // nothing: refused
  };
  for (const Case& c : {Case{"1", 1}, Case{"30", 30}, Case{"2147483647", INT_MAX}, Case{"0", {}}, Case{"-2", {}},
                        Case{"2147483648", {}}, Case{"3.5", {}}, Case{"ten", {}}}) {
    std::string error, info;
    char* args[] = {const_cast<char*>("bounce-brawl"), const_cast<char*>("--level"), const_cast<char*>(c.value)};
    auto o = parseOptions(3, args, error, info);
    ASSERT_EQ(o.has_value(), c.level.has_value()) << c.value << ": " << error;
    if (o) {
      EXPECT_EQ(o->level, c.level) << c.value;
    } else {
      EXPECT_NE(error.find("--level"), std::string::npos) << error;
    }
  }
}

// The built-in player goes on from level to level by itself: each level it starts ends in an outcome
// before the next one loads, the new kinds' and a boss level's among them.
TEST(LadderCli, EveryLevelOfAnAutoplayedRunReachesAnOutcome) {
  for (const char* skill : {"expert", "lazy"}) {
    const std::string name = std::string("ladder-run-") + skill;
    const fs::path dir = scratch(name);
    fs::remove(dir / "p.json");
    const auto r = runCli("",
                          std::string("--autoplay ") + skill + " --seed 6 --level 28 --until 420 --trace - --prefs " +
                              (dir / "p.json").string(),
                          name, 300);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int levels = 0, outcomes = 0;
    for (const auto& line : r.trace()) {
      if (line["event"] == "scene" && line["name"] == "Game") {
        EXPECT_EQ(outcomes, levels) << skill << ": level " << levels << " left without an outcome at t " << line["t"];
        ++levels;
      } else if (line["event"] == "outcome") {
        ++outcomes;
      }
    }
    EXPECT_GE(levels, 3) << skill << ": the run should get through a few levels";
    EXPECT_GE(outcomes, levels - 1) << skill;
  }
}

}  // namespace
