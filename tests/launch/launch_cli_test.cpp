// Whole launches through the real command line: press the launch character, drag, release, and read
// the dumps. Play is clicked at 3.5 s; by 7 s "Char1" and "Char2" ride on "Char0".
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/Math.h"
#include "tests/support/Cli.h"

using namespace bb;
using nlohmann::json;

namespace {

// The player's entity of that name in a dump (both sides name their characters "Char0".."Char5").
json playerEntity(const json& dump, const std::string& name) {
  for (auto& e : dump["entities"]) {
    if (e["name"] == name && e["tag"].get<std::string>().starts_with("Player")) {
      return e;
    }
  }
  return nullptr;
}

bool has(const json& list, const std::string& what) {
  for (auto& x : list) {
    if (x == what) {
      return true;
    }
  }
  return false;
}

Vec3 pos(const json& e) {
  return {e["position"][0].get<float>(), e["position"][1].get<float>(), e["position"][2].get<float>()};
}

bool allSpawnFlags(const json& dump, bool v) {
  const json& f = dump["shared"]["CharacterSpawn"];
  for (int k = 1; k <= 6; ++k) {
    if (f["Char" + std::to_string(k) + "Bool"] != v) {
      return false;
    }
  }
  return true;
}

std::string launch(int dragDown, double release, const std::string& dumps) {
  std::ostringstream s;
  s << "at 3.5 click Play\n"
    << "at 7.0 dump\n"
    << "at 7.0 press Char0\n"
    << "at 7.1 drag 0 " << -dragDown << "\n"
    << "at " << release << " release\n"
    << dumps << "at 10 quit\n";
  return s.str();
}

TEST(LaunchCli, AReleasedDragSendsTheCharacterOffTheTrampolineWithItsCrowd) {
  const auto r = test::runCli(launch(200, 7.5, "at 7.5 dump\nat 8.0 dump\n"), "--seed 3 --trace -", "launch");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto d = r.dumps();
  ASSERT_EQ(d.size(), 3u);
  const json before = playerEntity(d[0], "Char0"), released = playerEntity(d[1], "Char0"),
             flying = playerEntity(d[2], "Char0");
  ASSERT_FALSE(before.is_null());
  ASSERT_FALSE(flying.is_null());

  // The release closes the launcher and halts the crowd where it stands.
  EXPECT_EQ(d[1]["shared"]["DragAndShoot"]["Delay"], true);
  EXPECT_EQ(d[1]["shared"]["DragAndShoot"]["isShoot"], true);
  EXPECT_TRUE(allSpawnFlags(d[1], true));
  EXPECT_EQ(d[1]["shared"]["CharacterSpawn"]["i"], 3);
  EXPECT_EQ(released["tag"], "Player");

  // Half a second later it has left the trampoline: it flies, without its launcher, as "Player2".
  EXPECT_EQ(flying["tag"], "Player2");
  EXPECT_FALSE(has(flying["behaviours"], "DragAndShoot"));
  EXPECT_FALSE(has(flying["behaviours"], "DrawTrajectory"));
  EXPECT_EQ(d[2]["shared"]["RandomTranbolin"]["closedrag"], true);
  const Vec3 moved = pos(flying) - pos(before);
  EXPECT_GT(moved.z, 1.0f) << "a drag down sends it forward, along +z";
  EXPECT_GT(moved.y, 0.5f) << "and up";
  EXPECT_NEAR(moved.x, 0.0f, 1e-3f);

  // The crowd rides: same parent, same offset from the character.
  for (const char* member : {"Char1", "Char2"}) {
    SCOPED_TRACE(member);
    const json a = playerEntity(d[0], member), b = playerEntity(d[2], member);
    ASSERT_FALSE(a.is_null());
    ASSERT_FALSE(b.is_null());
    EXPECT_EQ(b["parent"], "Char0");
    const Vec3 drift = (pos(b) - pos(flying)) - (pos(a) - pos(before));
    EXPECT_LT(glm::length(drift), 1e-2f);
  }

  int retags = 0;
  for (auto& t : r.trace("tag")) {
    if (t["name"] == "Char0" && t["tag"] == "Player2") {
      ++retags;
    }
  }
  EXPECT_EQ(retags, 1);
}

TEST(LaunchCli, AReleaseWithoutDragMovesNothingButClosesTheLauncher) {
  const auto r = test::runCli(
      "at 3.5 click Play\nat 7.0 dump\nat 7.0 press Char0\nat 7.2 release\nat 7.2 dump\nat 7.7 dump\nat 7.8 quit\n",
      "--seed 3", "still");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto d = r.dumps();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[1]["shared"]["DragAndShoot"]["Delay"], true);
  EXPECT_EQ(d[1]["shared"]["DragAndShoot"]["isShoot"], true);
  EXPECT_TRUE(allSpawnFlags(d[1], true));
  const json a = playerEntity(d[0], "Char0"), b = playerEntity(d[2], "Char0");
  EXPECT_LT(glm::length(pos(b) - pos(a)), 1e-3f);
  EXPECT_EQ(b["tag"], "Player");
}

TEST(LaunchCli, AWeakLaunchReopensTheLauncherSixTenthsAfterTheReleaseAndTheCrowdGoesOn) {
  std::ostringstream dumps;
  for (int k = 0; k <= 18; ++k) {
    dumps << "at " << 7.7 + k / 90.0 << " dump\n";  // every frame and a half
  }
  dumps << "at 9.5 dump\n";
  const auto r = test::runCli(launch(10, 7.2, dumps.str()), "--seed 3", "weak");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto d = r.dumps();
  ASSERT_GE(d.size(), 3u);
  double opened = -1.0;
  for (size_t k = 1; k + 1 < d.size(); ++k) {
    if (d[k]["shared"]["DragAndShoot"]["Delay"] == false) {
      opened = d[k]["t"].get<double>();
      break;
    }
    EXPECT_EQ(d[k]["shared"]["DragAndShoot"]["isShoot"], false) << "re-armed by resting on the pad";
  }
  ASSERT_GT(opened, 0.0) << "the launcher never reopened";
  EXPECT_NEAR(opened, 7.2 + 0.6, 2.5 / 60.0);

  const json& last = d.back();
  const json c = playerEntity(last, "Char0");
  EXPECT_EQ(c["tag"], "Player");
  EXPECT_TRUE(has(c["behaviours"], "DragAndShoot"));
  EXPECT_TRUE(has(c["behaviours"], "DrawTrajectory"));
  // The halted sequence went on: the next crowd member joined after the rest of its countdown.
  const json next = playerEntity(last, "Char3");
  ASSERT_FALSE(next.is_null());
  EXPECT_EQ(next["parent"], "Char0");
  EXPECT_EQ(last["shared"]["CharacterSpawn"]["i"], 4);
}

TEST(LaunchCli, AHopThatComesToRestShortOfTheRingGivesANewLaunchCharacter) {
  // Weak drags far to the side send the character off the trampoline's trigger (it loses its
  // launcher) and down beside the boards: off the pad's edge into the fall-out zone, or onto that
  // edge, where it rests and counts as fallen out. Either way, within 3 s of its flight ending a new
  // launch character stands at the launch spot, ready to be launched.
  int shortOfTheRing = 0;
  const Vec2 drags[] = {{-260, 100}, {-230, 110}, {-200, 120}, {200, 120}, {300, 130}};
  for (const Vec2 drag : drags) {
    SCOPED_TRACE("drag " + std::to_string(drag.x) + "," + std::to_string(drag.y));
    std::ostringstream s;
    s << "at 3.5 click Play\nat 11.6 press Char0\nat 11.7 drag " << drag.x << " " << -drag.y << "\nat 12.1 release\n";
    for (int k = 0; k <= 32; ++k) {
      s << "at " << 12.25 + 0.25 * k << " dump\n";
    }
    s << "at 20.3 quit\n";
    const auto r = test::runCli(s.str(), "--seed 2 --trace -", "rest");
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // When the launched character stopped for good: the first dump from which it stays put.
    double restAt = -1.0;
    Vec3 last(0.0f);
    bool flown = false;
    for (const json& d : r.dumps()) {
      const json c = playerEntity(d, "Char0");
      if (c.is_null() || c["tag"] != "Player2") {
        if (flown) {
          break;
        }
        continue;
      }
      flown = true;
      if (restAt < 0.0 || glm::length(pos(c) - last) > 1e-3f) {
        restAt = d["t"].get<double>();
      }
      last = pos(c);
    }
    double next = -1.0;
    for (const json& c : r.trace("clone")) {
      if (c["name"] == "PlayerChar0(Clone)" && c["t"].get<double>() > 12.1) {
        next = c["t"];
        break;
      }
    }
    const bool landed = [&] {
      for (const json& t : r.trace("tag")) {
        if (t["name"] == "Char0" && t["tag"] == "PlayerFighter") {
          return true;
        }
      }
      return false;
    }();
    if (landed || !flown) {
      continue;  // reached the ring, or never left the trampoline (it reopens)
    }
    ++shortOfTheRing;
    ASSERT_GT(next, 0.0) << "a new launch character comes";
    EXPECT_LE(next - restAt, 3.0);
    // One that fell off the pad's edge went through the fall-out zone below, at once; one that came
    // to rest waits a while first.
    if (last.y >= 0.0f) {
      EXPECT_GE(next - restAt, 1.5) << "it rests a while first";
    }
    const json end = r.dumps().back();
    const json launcher = playerEntity(end, "Char0");
    EXPECT_EQ(launcher["tag"], "Player");
    EXPECT_TRUE(has(launcher["behaviours"], "DragAndShoot"));
    EXPECT_EQ(end["shared"]["DragAndShoot"]["Delay"], false) << "and can be launched";
  }
  EXPECT_GT(shortOfTheRing, 0) << "no drag here ends short of the ring any more; pick drags that do";
}

}  // namespace
