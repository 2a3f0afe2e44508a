// The crowds through the real command line: what a player sees of the spawn sequences and of the
// enemy's launches, in the trace and the dumps of a headless run.
#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>
#include <set>

#include "tests/support/Cli.h"

using namespace bb::test;
using nlohmann::json;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The entity of that name whose tag starts with `side`, first in the dump's creation order.
json sideEntity(const json& dump, const std::string& name, const std::string& side) {
  for (auto& e : dump["entities"]) {
    if (e["name"] == name && e["tag"].get<std::string>().starts_with(side)) {
      return e;
    }
  }
  return nullptr;
}

std::vector<json> clonesOf(const CliResult& r, const std::string& templ) {
  std::vector<json> v;
  for (auto& c : r.trace("clone")) {
    if (c["name"] == templ + "(Clone)") {
      v.push_back(c);
    }
  }
  return v;
}

TEST(CrowdsCli, PlayerSequenceFollowsPlayAndRidesOnTheLaunchCharacter) {
  auto r = runCli(
      "at 3.5 click Play\n"
      "at 3.5 dump\n"
      "at 10.9 dump\n"  // just before Char5
      "at 11.1 dump\n"  // just after it
      "at 16 dump\n"
      "at 16 quit\n",
      "--trace - --seed 5", "crowds-player");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto clicks = r.trace("click");
  ASSERT_EQ(clicks.size(), 1u);
  std::vector<double> at;
  for (int n = 0; n < 6; ++n) {
    auto c = clonesOf(r, "PlayerChar" + std::to_string(n));
    ASSERT_EQ(c.size(), 1u) << n;
    at.push_back(c[0]["t"].get<double>());
    if (n == 0) {
      EXPECT_EQ(c[0]["frame"], clicks[0]["frame"]) << "Char0 comes in the frame of the click";
      EXPECT_EQ(c[0]["tag"], "Player");
    } else {
      EXPECT_NEAR(at[n] - at[n - 1], 1.5, 1e-6) << "Char" << n;
    }
  }

  auto d = r.dumps();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(sideEntity(d[0], "Char0", "Player")["tag"], "Player");
  EXPECT_EQ(entityIn(d[0], "CircularSimple")["params"]["Bar"], true);
  EXPECT_EQ(entityIn(d[1], "CircularSimple")["params"]["Bar"], true);
  EXPECT_EQ(entityIn(d[2], "CircularSimple")["params"]["Bar"], false) << "down after Char5";
  for (int n = 1; n < 6; ++n) {
    auto member = sideEntity(d[3], "Char" + std::to_string(n), "Player");
    ASSERT_FALSE(member.is_null()) << n;
    EXPECT_EQ(member["parent"], "Char0") << n;
  }
  EXPECT_EQ(d[3]["shared"]["CharacterSpawn"]["i"], 5);
  EXPECT_EQ(clonesOf(r, "PlayerChar1").size(), 1u) << "nothing more after Char5";
}

TEST(CrowdsCli, AReleaseAfterChar2HaltsTheSequenceWithICountThree) {
  // Char2 comes 3 s after Play; a drag straight down launches the character up the course.
  auto r = runCli(
      "at 3.5 click Play\n"
      "at 6.6 press Char0\n"
      "at 6.7 drag 0 -100\n"
      "at 6.8 drag 0 -100\n"
      "at 6.9 release\n"
      "at 6.9 dump\n"
      "at 8.6 dump\n"
      "at 8.6 quit\n",
      "--trace - --seed 5", "crowds-release");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto d = r.dumps();
  ASSERT_EQ(d.size(), 2u);
  for (const auto& dump : d) {
    const auto& s = dump["shared"]["CharacterSpawn"];
    EXPECT_EQ(s["i"], 3);
    for (int k = 1; k <= 6; ++k) {
      EXPECT_EQ(s["Char" + std::to_string(k) + "Bool"], true) << k;
    }
    EXPECT_EQ(entityIn(dump, "CircularSimple")["params"]["Bar"], false);
  }
  EXPECT_EQ(clonesOf(r, "PlayerChar3").size(), 0u) << "no crowd member after the release";
  auto launched = sideEntity(d[1], "Char0", "Player");
  EXPECT_EQ(launched["tag"], "Player2");
  EXPECT_EQ(sideEntity(d[1], "Char2", "Player")["parent"], "Char0") << "its crowd rides with it";
}

// The enemy's launches as the trace shows them: a sequence starts with Char0 in the Play frame (and
// 4 s plus a frame after each launch), grows by one character every 1.5 s plus a frame, and is
// launched in the frame of its n-th character with n from 1 to 6; the launched character flies up
// and along -z. A second run of the same seed, with dumps around the first launch, traces the same.
TEST(CrowdsCli, EnemyLaunchesItsCrowdAtTheDrawnCountAndStartsAgainFourSecondsLater) {
  const std::string args = "--trace - --seed 11";
  auto r = runCli("at 3.5 click Play\nat 40 quit\n", args, "crowds-enemy");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto click = r.trace("click").at(0);

  // Spawn steps: each Char0 starts a sequence, and Char<k> follows Char<k-1> 1.5 s plus a frame
  // later; other clones of the crowd templates are doubling clones.
  struct Step {
    int n;
    double t;
    int frame;
  };
  std::vector<Step> steps;
  for (auto& c : r.trace("clone")) {
    for (int n = 0; n < 6; ++n) {
      if (c["name"] != "EnemyChar" + std::to_string(n) + "(Clone)") {
        continue;
      }
      const double t = c["t"];
      if (n == 0 || (!steps.empty() && steps.back().n == n - 1 && std::abs(t - steps.back().t - 1.5 - kFrame) < 1e-6)) {
        steps.push_back({n, t, c["frame"]});
      }
    }
  }
  std::vector<json> launches;
  for (auto& t : r.trace("tag")) {
    if (t["tag"] == "Enemy2") {
      launches.push_back(t);
    }
  }
  ASSERT_GE(launches.size(), 3u) << "several launches in 36 s";

  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps[0].n, 0);
  EXPECT_EQ(steps[0].frame, click["frame"]) << "the enemy's Char0 comes in the Play frame";
  size_t next = 0;
  for (size_t l = 0; l < launches.size(); ++l) {
    const int frame = launches[l]["frame"];
    size_t end = next;
    while (end < steps.size() && steps[end].frame <= frame) {
      ++end;
    }
    const int n = int(end - next);
    ASSERT_GE(n, 1) << "launch " << l;
    ASSERT_LE(n, 6) << "launch " << l;
    for (int k = 0; k < n; ++k) {
      EXPECT_EQ(steps[next + k].n, k) << "launch " << l;
    }
    EXPECT_EQ(steps[end - 1].frame, frame) << "launch " << l << ": in the frame of its last character";
    EXPECT_EQ(launches[l]["name"], "Char0");
    if (end < steps.size()) {
      EXPECT_EQ(steps[end].n, 0);
      EXPECT_NEAR(steps[end].t - launches[l]["t"].get<double>(), 4.0 + kFrame, 1e-6) << "launch " << l;
    }
    next = end;
  }

  // Around the first launch: counted before it, climbing and heading down the course after it.
  const double launchedAt = launches[0]["t"];
  std::string script = "at 3.5 click Play\nat 3.5 dump\n";
  for (int k = 1; k <= 4; ++k) {
    script += "at " + std::to_string(launchedAt + 0.25 * k) + " dump\n";
  }
  script += "at 40 quit\n";
  auto again = runCli(script, args, "crowds-enemy-dumps");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.trace(), r.trace()) << "same seed, same trace";
  auto d = again.dumps();
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0]["shared"]["EnemyAI"]["Spawnedchar"], launches[0]["frame"] == click["frame"] ? 0 : 1);
  std::vector<std::array<double, 2>> path;  // (y, z)
  for (size_t k = 1; k < d.size(); ++k) {
    auto c0 = sideEntity(d[k], "Char0", "Enemy2");
    ASSERT_FALSE(c0.is_null()) << k;
    path.push_back({c0["position"][1].get<double>(), c0["position"][2].get<double>()});
  }
  for (size_t k = 1; k < path.size(); ++k) {
    EXPECT_LT(path[k][1], path[k - 1][1]) << "along -z";
  }
  EXPECT_GT(path[1][0], path[0][0]) << "and up";
}

}  // namespace
