// The course through the real command line: the layout on start for a seed, a hit board replaced
// 1.5 s later and once, a fall-out that restarts the player's launch cycle, and the boards' effects
// on a real flight.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "content/Layout.h"
#include "course/RandomTranbolin.h"
#include "tests/support/Cli.h"
#include "tests/support/Game.h"

using namespace bb;
using namespace bb::test;
using nlohmann::json;

namespace {

constexpr double kFrame = 1.0 / 60.0;
// The player's launch: vibration taps on, Play, the launch character dragged straight down and let go
// (the first trampoline's launch of `pixels` lands on the board slots for the default drag).
std::string launch(double at, int pixels, int sideways = 0) {
  std::ostringstream s;
  s << "at 3.4 invoke VibrationOff\n"
    << "at 3.5 click Play\n"
    << "at " << at << " press Char0\n"
    << "at " << at + 0.1 << " drag " << sideways << " " << -pixels << "\n"
    << "at " << at + 0.3 << " release\n";
  return s.str();
}
// Dumps every `step` seconds over [from, to), then quit.
std::string dumps(double from, double to, double step = 0.25) {
  std::ostringstream s;
  for (int k = 0; from + step * k < to; ++k) {
    s << "at " << from + step * k << " dump\n";
  }
  s << "at " << to << " quit\n";
  return s.str();
}

bool isBoard(const json& e) {
  const std::string n = e.value("name", "");
  return n.find("Tahta") != std::string::npos && n.ends_with("(Clone)");
}
std::vector<json> childrenOf(const json& dump, const std::string& parent) {
  std::vector<json> v;
  for (auto& e : dump["entities"]) {
    if (e["parent"] == parent) {
      v.push_back(e);
    }
  }
  return v;
}
// The player's character of that name (the enemy's share the names).
json playerEntity(const json& dump, const std::string& name) {
  for (auto& e : dump["entities"]) {
    if (e["name"] == name && e["tag"].get<std::string>().starts_with("Player")) {
      return e;
    }
  }
  return nullptr;
}
// One run's output, parsed once: its trace lines by event and its dumps.
struct RunOutput {
  std::vector<json> lines;
  explicit RunOutput(const CliResult& r) : lines(r.json()) {}
  std::vector<json> trace(const std::string& event) const {
    std::vector<json> v;
    for (auto& j : lines) {
      if (j.value("event", "") == event) {
        v.push_back(j);
      }
    }
    return v;
  }
  std::vector<json> dumps() const {
    std::vector<json> v;
    for (auto& j : lines) {
      if (j.contains("entities")) {
        v.push_back(j);
      }
    }
    return v;
  }
};

// The last dump before time t.
const json* dumpBefore(const std::vector<json>& ds, double t) {
  const json* last = nullptr;
  for (auto& d : ds) {
    if (d["t"].get<double>() < t) {
      last = &d;
    }
  }
  return last;
}
// The first dump at or after time t.
const json* dumpAt(const std::vector<json>& ds, double t) {
  for (auto& d : ds) {
    if (d["t"].get<double>() >= t - 1e-6) {
      return &d;
    }
  }
  return nullptr;
}
Vec3 vec(const json& a) { return Vec3(a[0].get<float>(), a[1].get<float>(), a[2].get<float>()); }

// The layout a seed gives, read from the game itself in-process: board template names per slot.
std::vector<std::string> layoutOf(uint64_t seed) {
  Game g(seed);
  g.frame();
  auto& c = *g.scene().first<RandomTranbolin>();
  std::vector<std::string> names;
  for (const CourseSlot& s : courseSlots()) {
    const auto& set = c.*s.templates;
    names.push_back(set[size_t(c.drawnIndex(s.id))]->name + "(Clone)");
  }
  return names;
}

// A seed whose player middle slot starts with a board of that tag.
uint64_t seedWithMiddle(const std::string& tag) {
  for (uint64_t seed = 1; seed < 500; ++seed) {
    Game g(seed);
    g.frame();
    if (g.scene().first<RandomTranbolin>()->board(SlotId::PlayerMiddle)->tag() == tag) {
      return seed;
    }
  }
  return 0;
}

TEST(CourseCli, BothCoursesAreLaidOutOnStartForTheSeed) {
  const std::string script = "at 3.3 dump\nat 3.3 quit\n";
  auto r = runCli(script, "--seed 42", "course-layout");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("RandomTranbolin:"), std::string::npos) << r.err;
  auto d = r.dumps();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0]["scene"], "Game");
  EXPECT_EQ(d[0]["shared"]["RandomTranbolin"]["AreaBoolCharacter"], true);
  EXPECT_EQ(d[0]["shared"]["RandomTranbolin"]["AreaBoolEnemy"], true);
  const auto expected = layoutOf(42);
  struct Side {
    const char* parent;
    const char* first;
    Vec3 firstAt;
    Vec3 slots[3];
    const char* boards[3];
    const char* params[3];
    size_t offset;
  };
  for (const Side& s : {Side{"MainAreaCharacter",
                             "FirstTranbolin(Clone)",
                             layout::kPlayerFirstArea,
                             {layout::kPlayerLeftSlot, layout::kPlayerMiddleSlot, layout::kPlayerRightSlot},
                             {"LeftTahta", "MiddleTahta", "RightTahta"},
                             {"TahtaSol", "TahtaOrta", "TahtaSag"},
                             0},
                        Side{"MainAreaEnemy",
                             "EnemyFirstTranbolin(Clone)",
                             layout::kEnemyFirstArea,
                             {layout::kEnemyLeftSlot, layout::kEnemyMiddleSlot, layout::kEnemyRightSlot},
                             {"EnemyLeftTahta", "EnemyMiddleTahta", "EnemyRightTahta"},
                             {"Left", "Middle", "Right"},
                             3}}) {
    SCOPED_TRACE(s.parent);
    auto kids = childrenOf(d[0], s.parent);
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_EQ(kids[0]["name"], s.first);
    EXPECT_EQ(vec(kids[0]["position"]), s.firstAt);
    for (size_t n = 0; n < 3; ++n) {
      const json& b = kids[n + 1];
      EXPECT_EQ(b["name"], expected[s.offset + n]) << "the seed's draw for slot " << n;
      EXPECT_EQ(vec(b["position"]), s.slots[n]);
      ASSERT_FALSE(b["behaviours"].empty());
      EXPECT_EQ(b["behaviours"][0], s.boards[n]);
      EXPECT_EQ(b["behaviours"].size(), b["tag"] == "2x" ? 2u : 1u);
      for (size_t m = 0; m < 3; ++m) {
        EXPECT_EQ(b["params"][s.params[m]], m == n) << s.params[m];
      }
    }
  }
  // Same seed, same course; the seed decides it.
  EXPECT_EQ(runCli(script, "--seed 42", "course-layout-again").out, r.out);
  std::set<std::vector<std::string>> layouts;
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    layouts.insert(layoutOf(seed));
  }
  EXPECT_GT(layouts.size(), 1u);
}

// The flying character's first board contact (its haptic tap) retires that board 1.5 s later and the
// slot gets one fresh board in the next frame; every retired board is replaced exactly once.
TEST(CourseCli, AHitBoardIsReplacedOnceOnePointFiveSecondsLater) {
  auto cli = runCli(launch(5.0, 200) + dumps(5.5, 10.0), "--seed 5 --trace -", "course-refill");
  ASSERT_EQ(cli.exitCode, 0) << cli.err;
  const RunOutput r(cli);
  auto taps = r.trace("haptic");
  ASSERT_FALSE(taps.empty()) << "the flight meets a board";
  const double hit = taps[0]["t"].get<double>();
  const int layoutFrame = r.trace("clone").front()["frame"].get<int>();

  std::vector<json> gone, fresh;
  for (auto& e : r.trace("destroy")) {
    if (isBoard(e)) {
      gone.push_back(e);
    }
  }
  for (auto& e : r.trace("clone")) {
    if (isBoard(e) && e["frame"].get<int>() > layoutFrame + 1) {
      fresh.push_back(e);
    }
  }
  ASSERT_FALSE(gone.empty());
  EXPECT_NEAR(gone[0]["t"].get<double>() - hit, 1.5, kFrame + 1e-6);
  ASSERT_EQ(fresh.size(), gone.size()) << "one new board per retired board";
  for (size_t n = 0; n < gone.size(); ++n) {
    EXPECT_EQ(fresh[n]["frame"].get<int>(), gone[n]["frame"].get<int>() + 1) << "refilled at the next poll";
  }

  auto ds = r.dumps();
  // In flight after the hit the middle board is leaving; once replaced, all three serve again, one per slot.
  const json* leaving = dumpAt(ds, hit + 0.02);
  ASSERT_NE(leaving, nullptr);
  for (auto& b : childrenOf(*leaving, "MainAreaCharacter")) {
    if (vec(b["position"]) != layout::kPlayerMiddleSlot) {
      continue;
    }
    EXPECT_EQ(b["params"]["TahtaOrta"], false);
  }
  const json* after = dumpAt(ds, gone[0]["t"].get<double>() + 0.05);
  ASSERT_NE(after, nullptr);
  auto kids = childrenOf(*after, "MainAreaCharacter");
  ASSERT_EQ(kids.size(), 4u);
  const Vec3 slots[] = {layout::kPlayerLeftSlot, layout::kPlayerMiddleSlot, layout::kPlayerRightSlot};
  const char* params[] = {"TahtaSol", "TahtaOrta", "TahtaSag"};
  for (int n = 0; n < 3; ++n) {
    int there = 0;
    for (auto& b : kids) {
      if (isBoard(b) && vec(b["position"]) == slots[n]) {
        ++there;
        EXPECT_EQ(b["params"][params[n]], true);
      }
    }
    EXPECT_EQ(there, 1) << "slot " << n;
  }
  // The board's push carried the character on into the ring.
  const json* landed = dumpAt(ds, 9.7);
  ASSERT_NE(landed, nullptr);
  EXPECT_EQ(playerEntity(*landed, "Char0")["tag"], "PlayerFighter");
}

// A launch pulled far past the side of the boards falls out: the character and its rider go, the
// launcher opens and a new launch character stands at the launch spot while play goes on.
TEST(CourseCli, AFallOutRestartsThePlayersLaunchCycle) {
  auto cli = runCli(launch(5.1, 300, 250) + dumps(5.5, 10.0, 0.1), "--seed 5 --trace -", "course-fallout");
  ASSERT_EQ(cli.exitCode, 0) << cli.err;
  const RunOutput r(cli);
  double fell = -1;
  for (auto& e : r.trace("destroy")) {
    if (e["name"] == "Char0" && e["tag"] == "Player2") {
      fell = e["t"].get<double>();
      break;
    }
  }
  ASSERT_GT(fell, 0) << "the overshooting flight falls out";
  bool respawned = false;
  for (auto& e : r.trace("clone")) {
    if (e["name"] == "PlayerChar0(Clone)" && e["t"].get<double>() >= fell) {
      respawned = true;
    }
  }
  EXPECT_TRUE(respawned);

  auto ds = r.dumps();
  const json* after = dumpAt(ds, fell + 0.1);
  ASSERT_NE(after, nullptr);
  const json c0 = playerEntity(*after, "Char0");
  ASSERT_FALSE(c0.is_null());
  EXPECT_EQ(c0["tag"], "Player");
  EXPECT_LT(glm::length(vec(c0["position"]) - layout::kPlayerLaunchSpot), 0.3f);
  EXPECT_NE(std::find(c0["behaviours"].begin(), c0["behaviours"].end(), "DragAndShoot"), c0["behaviours"].end());
  EXPECT_EQ((*after)["shared"]["DragAndShoot"]["Delay"], false) << "the launcher is open";
  EXPECT_EQ((*after)["shared"]["MenuManager"]["StartGameBool"], true);
  EXPECT_EQ((*after)["shared"]["CharacterSpawn"]["i"], 1) << "a new sequence, at its first step";
  EXPECT_TRUE(playerEntity(*after, "Char1").is_null()) << "the rider fell with it";
}

// Over the middle board of each kind, a straight launch of a full crowd: "Big" enlarges the flyer,
// "PowerUp" speeds it and its crowd up and lights their fires, "2x" brings i+1 doubling clones.
TEST(CourseCli, BoardKindsActOnARealFlight) {
  for (const char* kind : {"Big", "PowerUp", "2x"}) {
    SCOPED_TRACE(kind);
    const uint64_t seed = seedWithMiddle(kind);
    ASSERT_NE(seed, 0u);
    auto cli = runCli(launch(11.3, 200) + dumps(11.5, 15.0, 0.2), "--seed " + std::to_string(seed) + " --trace -",
                      std::string("course-kind-") + kind);
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    const RunOutput r(cli);
    auto taps = r.trace("haptic");
    ASSERT_FALSE(taps.empty());
    const double hit = taps[0]["t"].get<double>();
    auto ds = r.dumps();
    const json* before = dumpBefore(ds, hit);
    const json* after = dumpAt(ds, hit + 0.05);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    const json flyer = playerEntity(*after, "Char0");
    ASSERT_EQ(flyer["tag"], "Player2") << "still in flight";
    auto riders = [](const json& d) {
      int n = 0;
      for (auto& e : d["entities"]) {
        if (e["parent"] == "Char0" && e["tag"] == "PlayerFighter") {
          ++n;
        }
      }
      return n;
    };
    if (std::string(kind) == "Big") {
      EXPECT_EQ(vec(flyer["scale"]), Vec3(1.3f));
    }
    if (std::string(kind) == "PowerUp") {
      EXPECT_EQ(flyer["params"]["Speed"], 5.0);
      int members = 0;
      for (auto& e : (*after)["entities"]) {
        if (e["parent"] == "Char0" && e["name"].get<std::string>().starts_with("Char")) {
          ++members;
          EXPECT_EQ(e["params"]["Speed"], 5.0) << e["name"];
        }
      }
      EXPECT_EQ(members, 5);
      int fires = 0;
      for (auto& e : (*after)["entities"]) {
        if ((e["name"] == "LeftFire" || e["name"] == "RightFire") && e["active"] == true) {
          ++fires;
        }
      }
      EXPECT_GE(fires, 12) << "both hands of the flyer and of its five riders";
    }
    if (std::string(kind) == "2x") {
      const int i = (*before)["shared"]["CharacterSpawn"]["i"].get<int>();
      EXPECT_EQ(riders(*after) - riders(*before), i + 1);
    } else {
      EXPECT_EQ(riders(*after), riders(*before));
    }
  }
}

TEST(CourseCli, ALaunchFlungFarAwayMeetsTheFallOutZoneAndTheNextOneComes) {
  // Drags far longer than the screen fling the launch character out of the level, sideways or up
  // and forward. Wherever it goes it is removed, and a new launch character stands on the pad.
  for (const auto& [dx, dy] : {std::pair{6000, -300}, std::pair{-6000, -300}, std::pair{0, -6000}}) {
    SCOPED_TRACE("drag " + std::to_string(dx) + " " + std::to_string(dy));
    std::ostringstream s;
    s << "at 3.5 click Play\nat 4.0 press Char0\nat 4.1 drag " << dx << " " << dy << "\nat 4.4 release\n"
      << "at 14 dump\nat 14.1 quit\n";
    const auto r = runCli(s.str(), "--seed 3 --trace -", "fling");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    double gone = -1.0;
    for (const json& d : r.trace("destroy")) {
      if (d["name"] == "Char0" && d["tag"] == "Player2") {
        gone = d["t"];
      }
    }
    EXPECT_GT(gone, 4.4) << "the flung character is removed";
    const auto d = r.dumps();
    ASSERT_EQ(d.size(), 1u);
    size_t launchers = 0;
    for (const json& e : d[0]["entities"]) {
      if (e["tag"] == "Player") {
        ++launchers;
      }
      if (e["tag"] == "Player2") {
        ADD_FAILURE() << "still flying at " << e["position"];
      }
    }
    EXPECT_EQ(launchers, 1u);
    EXPECT_EQ(d[0]["shared"]["DragAndShoot"]["Delay"], false);
  }
}

}  // namespace
