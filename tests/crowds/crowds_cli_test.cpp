// The crowds through the real command line: what a player sees of the spawn sequences and of the
// enemy's launches, in the trace and the dumps of a headless run.
#include <gtest/gtest.h>

#include "tests/support/Cli.h"

using namespace bb::test;
using nlohmann::json;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The entity of that name whose tag starts with `side`, first in the dump's creation order.
json sideEntity(const json& dump, const std::string& name, const std::string& side) {
  for (auto& e : dump["entities"])
    if (e["name"] == name && e["tag"].get<std::string>().starts_with(side)) return e;
  return nullptr;
}

std::vector<json> clonesOf(const CliResult& r, const std::string& templ) {
  std::vector<json> v;
  for (auto& c : r.trace("clone"))
    if (c["name"] == templ + "(Clone)") v.push_back(c);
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

}  // namespace
