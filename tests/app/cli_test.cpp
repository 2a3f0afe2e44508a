// The real command line: splash timing, dumps, the level counter across runs, bad scenarios.
#include "tests/support/Cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Session.h"

using namespace bb::test;
namespace fs = std::filesystem;

namespace {

TEST(Cli, SplashLoadsTheLevelOnceAfterThreePointTwoSeconds) {
  // Quitting at 10 s leaves several seconds after the load in which a second, unwanted load would
  // show up in the trace.
  auto r = runCli("at 10 quit\n", "--trace - --seed 3 --prefs " + (scratch("splash") / "p.json").string(), "splash");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto scenes = r.trace("scene");
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0]["name"], "Splash");
  EXPECT_EQ(scenes[1]["name"], "Game");
  // The first frame is already stamped 1/60 s, so that much is taken off before comparing with the
  // 3.2 s delay.
  const double firstFrame = 1.0 / 60.0;
  // The load can only happen on a frame, so it may be off by one frame; the 1e-9 covers rounding
  // in the summed times.
  EXPECT_NEAR(scenes[1]["t"].get<double>() - firstFrame, 3.2, 1.0 / 60.0 + 1e-9);
}

TEST(Cli, LevelCounterPersistsAcrossRunsAndACorruptFileIsKept) {
  const auto dir = scratch("counter");
  const auto prefs = dir / "prefs.json";
  // A file left by an earlier run of the tests would start the counter above 1.
  fs::remove(prefs);
  // The first dump comes at 4 s because the splash lasts until about 3.2 s and the level text
  // belongs to the scene after it.
  auto first = runCli("at 4 dump\nat 4.5 invoke NextLevel\nat 5 dump\nat 5 quit\n",
                      "--seed 1 --prefs " + prefs.string(), "counter1");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  auto d = first.dumps();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0]["ui"]["LevelText"], "1");
  EXPECT_EQ(d[1]["ui"]["LevelText"], "2");
  // A new process with the same preferences file: nothing but the file can carry the 2 across.
  auto second = runCli("at 4 dump\nat 4 quit\n", "--seed 1 --prefs " + prefs.string(), "counter2");
  ASSERT_EQ(second.dumps().size(), 1u);
  EXPECT_EQ(second.dumps()[0]["ui"]["LevelText"], "2");

  // The closing brace is missing, so the text is not valid JSON. The temporary stream is closed at
  // the end of this statement, which puts the text on disk before the next run reads it.
  std::ofstream(prefs) << "{\"LevelCount\": 4";  // cut short
  auto third =
      runCli("at 4 dump\nat 4.5 invoke NextLevel\nat 5 quit\n", "--seed 1 --prefs " + prefs.string(), "counter3");
  EXPECT_NE(third.err.find("corrupt"), std::string::npos) << third.err;
  // The counter starts again at 1; the 4 that can still be made out in the damaged text is not
  // used.
  EXPECT_EQ(third.dumps()[0]["ui"]["LevelText"], "1");
  std::ifstream bad(prefs.string() + ".bad");
  // The damaged text has to survive byte for byte under the .bad name, so that a player's file is
  // not simply overwritten.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bad), {}), "{\"LevelCount\": 4");
  // Starting over at 1, the one NextLevel of the third run stores 2. A 5 here would mean the
  // damaged value had been used after all.
  EXPECT_EQ(bb::Prefs(prefs).getInt("LevelCount"), 2);
}

TEST(Cli, PlayThenReloadKeepsTheSettings) {
  const auto prefs = scratch("play") / "prefs.json";
  // The steps are counted from 1 in the error messages checked below: the hidden VibrationOff is
  // step 1 and the hidden Retry is step 8. The invoke that follows reaches Retry without needing a
  // shown button.
  auto r = runCli(
      "at 4 click VibrationOff\n"  // hidden until the settings panel opens: reported, run goes on
      "at 4 click Settings\n"
      "at 4.2 click VibrationOff\n"
      "at 4.3 click SettingsClose\n"
      "at 4.5 click Play\n"
      "at 4.5 dump\n"
      "at 5.6 dump\n"
      "at 6 click Retry\n"
      "at 6 invoke Retry\n"
      "at 6.5 dump\n"
      "at 6.5 quit\n",
      "--seed 2 --prefs " + prefs.string(), "play");
  EXPECT_EQ(r.exitCode, 1) << r.err;  // two steps found nothing; the run still went to its end
  EXPECT_NE(r.err.find(":1: click VibrationOff: no shown button"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(":8: click Retry: no shown button"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("2 scenario steps failed"), std::string::npos) << r.err;
  auto d = r.dumps();
  // The dumps are taken at the moment of Play, 1.1 s later, and after the reload by Retry.
  ASSERT_EQ(d.size(), 3u);
  EXPECT_TRUE(d[0]["shared"]["MenuManager"]["StartGameBool"]);
  EXPECT_TRUE(d[0]["shared"]["EnemyAI"]["enemyjump"]);
  // Looks a name up in the dump's list of shown elements; a name that is absent simply gives
  // false.
  auto shown = [](const nlohmann::json& dump, const char* n) {
    for (auto& s : dump["ui"]["shown"]) {
      if (s == n) {
        return true;
      }
    }
    return false;
  };
  EXPECT_FALSE(shown(d[0], "Tutorial"));
  // The level count is not there yet when Play is pressed, but has appeared by the second dump.
  EXPECT_FALSE(shown(d[0], "LevelCount"));
  EXPECT_TRUE(shown(d[1], "LevelCount"));
  // The reload has to clear the state of play while the settings survive it: vibration stays off
  // as chosen before Play, and the sound, never touched, stays on.
  EXPECT_FALSE(d[2]["shared"]["MenuManager"]["StartGameBool"]);
  EXPECT_EQ(d[2]["shared"]["MenuManager"]["vibrat"], 0);
  EXPECT_EQ(d[2]["shared"]["MenuManager"]["soundon"], 1);
  // Every owner's flags are in the dump under their names.
  for (const char* owner : {"MenuManager", "DragAndShoot", "DrawTrajectory", "CharacterSpawn", "EnemySpawn", "EnemyAI",
                            "RandomTranbolin", "PLAYERAI", "Enemy", "RingBar", "RingScript"}) {
    EXPECT_TRUE(d[2]["shared"].contains(owner)) << owner;
  }
  // The key contains a dotless i, so this also shows that names outside ASCII reach the dump
  // unchanged. It has to be kept letter for letter.
  EXPECT_TRUE(d[2]["shared"]["RingBar"].contains("barboolhavaifısek"));
}

TEST(Cli, ABadScenarioStopsBeforeTheFirstFrame) {
  auto r = runCli("at 1 dump\nat two quit\n", "--trace -", "bad");
  // Code 2 means the scenario was refused; a scenario that ran but had failing steps ends with 1.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("scenario.txt:2: expected a time in seconds"), std::string::npos) << r.err;
  // The first line of the script is valid, yet nothing ran: the whole script is read before the
  // first frame, so a mistake further down cannot leave a run half done.
  EXPECT_TRUE(r.trace().empty());
}

TEST(Cli, SameSeedSameTraceAndDumps) {
  const std::string s = "at 4 click Play\nat 9 dump\nat 9 quit\n";
  // Each run has its own preferences file, since progress saved by the first could otherwise
  // change the second.
  auto a = runCli(s, "--trace - --seed 11 --prefs " + (scratch("det") / "a.json").string(), "det-a");
  auto b = runCli(s, "--trace - --seed 11 --prefs " + (scratch("det") / "b.json").string(), "det-b");
  ASSERT_EQ(a.exitCode, 0);
  // The output is compared as a whole, so a single differing digit or a changed order of events
  // fails the test.
  EXPECT_EQ(a.out, b.out);
}

}  // namespace

namespace {

TEST(Cli, AutoplayReachesAnOutcomeOnEverySeedAndBothSidesWinSometimes) {
  // Every level can be finished, whatever the player's skill: no level may freeze its bars or its
  // launcher. A run still going after a minute of real time (some thousand seconds of game time)
  // counts as a level that never ends.
  for (const char* skill : {"casual", "lazy", "expert"}) {
    int player = 0, enemy = 0;
    for (int seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(std::string(skill) + " seed " + std::to_string(seed));
      auto r = runCli("",
                      std::string("--autoplay ") + skill + " --until outcome --seed " + std::to_string(seed) +
                          " --prefs " + (scratch("auto") / "p.json").string(),
                      "auto" + std::to_string(seed), 60);
      // Checked before the exit code so that a level that hangs is reported as such and not as
      // some odd exit code.
      ASSERT_NE(r.exitCode, kTimedOut) << "the level never ends";
      ASSERT_EQ(r.exitCode, 0) << r.err;
      // Takes the last "outcome:" and what follows it. If there is none, rfind gives npos and
      // substr throws, which fails the test as well.
      const auto last = r.out.substr(r.out.rfind("outcome:"));
      EXPECT_NE(last.find(" won after "), std::string::npos) << last;
      EXPECT_NE(last.find("landed player "), std::string::npos) << last;
      // Each comparison adds 1 or 0, so the two counters tally the winners over the seeds.
      player += last.find("player won") != std::string::npos;
      enemy += last.find("enemy won") != std::string::npos;
    }
    // Every one of the 20 seeds has to name exactly one of the two winners.
    EXPECT_EQ(player + enemy, 20) << skill;
    if (std::string_view(skill) == "casual") {
      // Only the casual skill has to win some and lose some; the lazy and expert ones may turn out
      // one-sided.
      EXPECT_GT(player, 0);
      EXPECT_GT(enemy, 0);
    }
  }
}

}  // namespace

namespace {

TEST(Cli, AutoplayTakesAnOptionalSkillAndNamesABadOne) {
  struct Case {
    std::vector<const char*> args;
    const char* skill;  // nullptr: refused
    const char* error;
  };
  // The skill is optional, so an option right after --autoplay must not be taken for one:
  // "--autoplay --seed 3" gives casual. A plain word that is no skill is refused, not ignored.
  for (const Case& c :
       {Case{{"--autoplay"}, "casual", ""}, Case{{"--autoplay", "--seed", "3"}, "casual", ""},
        Case{{"--autoplay", "expert", "--headless"}, "expert", ""}, Case{{"--autoplay", "lazy"}, "lazy", ""},
        Case{{"--autoplay", "fast"}, nullptr, "--autoplay takes lazy, casual or expert, got 'fast'"}}) {
    std::vector<char*> argv{const_cast<char*>("bounce-brawl")};
    for (const char* a : c.args) {
      // parseOptions takes the argument array in the form main receives it, hence the casts from
      // string literals.
      argv.push_back(const_cast<char*>(a));
    }
    std::string error, info;
    auto o = bb::parseOptions(int(argv.size()), argv.data(), error, info);
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "");
    if (!c.skill) {
      EXPECT_FALSE(o);
      EXPECT_EQ(error, c.error);
      continue;
    }
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->autoplay);
    EXPECT_EQ(o->autoplaySkill, c.skill);
  }
  // Help text comes back through `info`, apart from errors, and has to name each skill the parser
  // accepts.
  std::string error, info;
  char* help[] = {const_cast<char*>("bounce-brawl"), const_cast<char*>("--help")};
  bb::parseOptions(2, help, error, info);
  for (const char* word : {"lazy", "casual", "expert"}) {
    EXPECT_NE(info.find(word), std::string::npos) << word;
  }
}

TEST(Cli, ShowFpsTurnsTheReadoutOnFromTheStart) {
  std::string error, info;
  char* args[] = {const_cast<char*>("bounce-brawl"), const_cast<char*>("--show-fps")};
  auto o = bb::parseOptions(2, args, error, info);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->showFps);
  // The same array with a count of 1 ends before --show-fps, so this is the default without any
  // option.
  auto plain = bb::parseOptions(1, args, error, info);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->showFps);
  char* help[] = {const_cast<char*>("bounce-brawl"), const_cast<char*>("--help")};
  bb::parseOptions(2, help, error, info);
  EXPECT_NE(info.find("--show-fps"), std::string::npos);
  EXPECT_NE(info.find("F3"), std::string::npos);
}

TEST(Cli, RenderScaleTakesAScaleOrAutoAndNamesABadOne) {
  struct Case {
    const char* value;
    std::optional<float> scale;  // nothing: refused
  };
  // "auto" is stored as 0, so a typed "0" has to be refused or it would be taken for auto. 0.5 and
  // 1 are the inclusive ends of the range. "nan" is tried because comparisons with NaN are false,
  // which lets it slip through a check that only looks for values too small or too large.
  for (const Case& c : {Case{"0.7", 0.7f}, Case{"1", 1.0f}, Case{"0.5", 0.5f}, Case{"auto", 0.0f}, Case{"0.2", {}},
                        Case{"1.5", {}}, Case{"nan", {}}, Case{"big", {}}, Case{"0", {}}}) {
    std::string error, info;
    char* args[] = {const_cast<char*>("bounce-brawl"), const_cast<char*>("--render-scale"), const_cast<char*>(c.value)};
    auto o = bb::parseOptions(3, args, error, info);
    // Stops the test on a mismatch and prints the parser's error, since the checks below rely on
    // both sides agreeing.
    ASSERT_EQ(o.has_value(), c.scale.has_value()) << c.value << ": " << error;
    if (o) {
      EXPECT_EQ(o->renderScale, c.scale) << c.value;
    } else {
      EXPECT_NE(error.find("--render-scale"), std::string::npos) << error;
      EXPECT_NE(error.find(c.value), std::string::npos) << error;
    }
  }
  std::string error, info;
  char* plain[] = {const_cast<char*>("bounce-brawl")};
  // Without the option the field stays empty, which is distinct from the 0 that stands for auto.
  EXPECT_FALSE(bb::parseOptions(1, plain, error, info)->renderScale);
}

// Each option's value, missing or unfit, is named with what it should have been; the last argument
// stands for the value left out.
TEST(Cli, EveryOptionSaysWhatItNeedsAndWhatItGot) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  // The wording is compared exactly, so a changed message has to be changed here too. In "540x8"
  // only the height is out of range. The escape byte has to come back written out as \x1B, so that
  // echoing a bad argument cannot control the terminal. The last two cases are valid one by one
  // and refused as a pair; in the final one the screenshot falls at its default of 3 s, after the
  // run's end at 1 s.
  for (const Case& c : {
           Case{{"--fps"}, "--fps needs a frame rate"},
           Case{{"--fps", "0"}, "--fps expects a whole number from 1 to 1000, got '0'"},
           Case{{"--size"}, "--size needs WxH"},
           Case{{"--size", "540x8"}, "--size expects WIDTHxHEIGHT in pixels (16 to 16384), got '540x8'"},
           Case{{"--seed"}, "--seed needs a number"},
           Case{{"--seed", "-3"}, "--seed expects a non-negative whole number, got '-3'"},
           Case{{"--prefs"}, "--prefs needs a path"},
           Case{{"--script"}, "--script needs a file"},
           Case{{"--record"}, "--record needs a file"},
           Case{{"--trace"}, "--trace needs a file"},
           Case{{"--screenshot"}, "--screenshot needs a file"},
           Case{{"--until"}, "--until needs 'outcome' or seconds"},
           Case{{"--at"}, "--at needs seconds"},
           Case{{"--render-scale"}, "--render-scale needs a scale or 'auto'"},
           Case{{"--render-scale", "2"}, "--render-scale expects 'auto' or a number from 0.5 to 1, got '2'"},
           Case{{"--autoplay", "\x1b[2J"}, "--autoplay takes lazy, casual or expert, got '\\x1B[2J'"},
           Case{{"--headless", "--size"}, "--size needs WxH"},
           Case{{"-x"}, "unknown option '-x' (see --help)"},
           Case{{"--screenshot", "a.png", "--at", "2", "--until", "0.15"},
                "--screenshot at 2 s never comes: --until ends the run at 0.15 s"},
           Case{{"--screenshot", "a.png", "--until", "1"},
                "--screenshot at 3 s never comes: --until ends the run at 1 s"},
       }) {
    std::vector<char*> argv{const_cast<char*>("bounce-brawl")};
    for (const char* a : c.args) {
      argv.push_back(const_cast<char*>(a));
    }
    std::string error, info;
    SCOPED_TRACE(c.error);
    // A refusal gives an empty result, and the reason comes through `error`.
    EXPECT_FALSE(bb::parseOptions(int(argv.size()), argv.data(), error, info));
    EXPECT_EQ(error, c.error);
  }
}

TEST(Cli, OptionsLandInTheirFields) {
  // The end at 12.5 s lies after the default screenshot time of 3 s; an earlier end would make the
  // parser refuse the pair.
  const char* args[] = {"bounce-brawl", "--headless", "--fps",        "30",    "--size",   "320x480", "--seed",  "9",
                        "--prefs",      "p.json",     "--script",     "s.txt", "--record", "r.txt",   "--trace", "-",
                        "--until",      "12.5",       "--screenshot", "a.png"};
  std::vector<char*> argv;
  for (const char* a : args) {
    argv.push_back(const_cast<char*>(a));
  }
  std::string error, info;
  auto o = bb::parseOptions(int(argv.size()), argv.data(), error, info);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->fps, 30);
  EXPECT_EQ(o->size, bb::Vec2(320.0f, 480.0f));
  // Recorded apart from the size itself, so a size asked for can be told from the default.
  EXPECT_TRUE(o->sizeGiven);
  EXPECT_EQ(o->seed, 9u);
  EXPECT_EQ(o->prefs, "p.json");
  EXPECT_EQ(o->script, "s.txt");
  EXPECT_EQ(o->record, "r.txt");
  EXPECT_EQ(o->trace, "-");
  // --until takes either seconds or the word 'outcome'; a number must leave the outcome flag off.
  EXPECT_EQ(o->untilSeconds, 12.5);
  EXPECT_FALSE(o->untilOutcome);
  EXPECT_EQ(o->screenshot, "a.png");
  EXPECT_EQ(o->screenshotAt, 3.0) << "a screenshot without --at is taken after the splash";
}

// When each skill sends its first launch off the pad, counted in spawned crowd members: the lazy one
// at once, the expert only with the whole crowd, the casual one in between.
TEST(Cli, AutoplaySkillsWaitForTheirCrowdAndReachAnOutcome) {
  struct Case {
    const char* skill;
    int fewest, most;
  };
  // The bounds are inclusive: none at all for lazy, two to four for casual, and exactly five, the
  // whole crowd, for expert.
  for (const Case c : {Case{"lazy", 0, 0}, Case{"casual", 2, 4}, Case{"expert", 5, 5}}) {
    for (int seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::string(c.skill) + " seed " + std::to_string(seed));
      auto r = runCli("",
                      std::string("--autoplay ") + c.skill + " --until outcome --trace - --seed " +
                          std::to_string(seed) + " --prefs " + (scratch("skill") / "p.json").string(),
                      std::string("skill-") + c.skill);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      EXPECT_NE(r.out.find(" won after "), std::string::npos);
      // Walks the tag changes in the order they happened and counts crowd members that became
      // fighters until Char0 turns "Player2", which marks the first launch. Later spawns are not
      // counted because the loop stops there.
      int crowd = 0;
      for (const auto& t : r.trace("tag")) {
        if (t["name"] == "Char0" && t["tag"] == "Player2") {
          break;
        }
        // rfind with position 0 tests whether the name starts with "PlayerChar"; the whole
        // condition adds 1 or 0.
        crowd += t["name"].get<std::string>().rfind("PlayerChar", 0) == 0 && t["tag"] == "PlayerFighter";
      }
      EXPECT_GE(crowd, c.fewest);
      EXPECT_LE(crowd, c.most);
    }
  }
}

}  // namespace
