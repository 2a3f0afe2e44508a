// Fighters in the real level, with physics and navigation: launched characters dropped over the ring
// with their crowds land, become fighters, walk to their closest opponents and punch them out; the
// bars move only once a side holds the ring alone. The launch cycle closes as the player's character
// lands. No Play: the enemy launcher stays disarmed, so only the dropped characters fight.
#include <gtest/gtest.h>

#include <sstream>

#include "flow/Outcome.h"
#include "platform/NavAgent.h"
#include "ring/ClosestGrid.h"
#include "ring/Enemy.h"
#include "ring/PLAYERAI.h"
#include "ring/RingBar.h"
#include "tests/support/Game.h"

using namespace bb;

namespace {

struct RingPlay : ::testing::Test {
  test::Game game;
  std::ostringstream trace;
  void SetUp() override {
    game.engine.trace().setSink(&trace);
    game.frame();
  }
  // A launched character of a side with `crowd` members riding on it (kinematic, as spawned), over
  // the ring.
  Entity& drop(bool enemy, Vec3 at, int crowd) {
    const std::string prefix = enemy ? "EnemyChar" : "PlayerChar";
    Entity& lead = game.engine.clone(*game.engine.findTemplate(prefix + "0"), at, identityRotation());
    lead.setName("Char0");
    lead.setTag(enemy ? "Enemy2" : "Player2");
    for (int n = 1; n <= crowd; ++n) {
      const float a = float(n) * 6.2832f / float(crowd);
      Entity& m = game.engine.clone(*game.engine.findTemplate(prefix + std::to_string(1 + (n - 1) % 5)),
                                    at + Vec3(std::cos(a) * 1.1f, 0.0f, std::sin(a) * 1.1f), identityRotation());
      m.setName("Char" + std::to_string(n));
      m.setParent(&lead);
    }
    return lead;
  }
  // Live fighters of a side in the ring (armed entities).
  size_t fighters(bool enemy) {
    size_t n = 0;
    for (Entity* e : game.scene().entities()) {
      if (!e->destroyPending() && e->activeInHierarchy() &&
          (enemy ? !e->getAll<Enemy>().empty() : !e->getAll<PLAYERAI>().empty())) {
        ++n;
      }
    }
    return n;
  }
  RingBar& bar() { return *game.scene().first<RingBar>(); }
  size_t traced(const std::string& event, const std::string& name = "") {
    std::istringstream in(trace.str());
    size_t n = 0;
    for (std::string line; std::getline(in, line);) {
      n += line.find("\"event\":\"" + event + "\"") != std::string::npos &&
           (name.empty() || line.find("\"name\":\"" + name + "\"") != std::string::npos);
    }
    return n;
  }
};

TEST_F(RingPlay, DroppedCrowdsLandFightAndOneSideTakesTheRing) {
  Entity& blue = drop(false, {0.0f, 3.0f, -4.0f}, 5);
  drop(true, {0.0f, 3.0f, 4.0f}, 3);
  // The player's character closes its launch cycle as it lands: the next launch character at once.
  ASSERT_TRUE(game.runUntil([&] { return blue.tag() == "PlayerFighter"; }, 3.0));
  EXPECT_EQ(blue.getAll<PLAYERAI>().size(), 1u);
  EXPECT_TRUE(game.shared().MenuManager.StartGameBool);
  game.frames(2);
  EXPECT_EQ(traced("clone", "PlayerChar0(Clone)"), 2u) << "ours and the spawner's next one";

  // Everyone lands and is armed; crowd members leave their carriers as they touch the ring.
  ASSERT_TRUE(game.runUntil([&] { return fighters(false) >= 6 && fighters(true) >= 4; }, 3.0));
  for (Entity* e : game.scene().entities()) {
    if (!e->getAll<PLAYERAI>().empty() && e != &blue) {
      EXPECT_EQ(e->parent(), nullptr) << e->name();
    }
  }

  // While both sides fight the health values stay; the fight ends within seconds.
  ASSERT_TRUE(game.runUntil(
      [&] {
        EXPECT_EQ(bar().mavıcan, 50);
        EXPECT_EQ(bar().kırmızıcan, 50);
        return fighters(false) == 0 || fighters(true) == 0;
      },
      15.0));
  EXPECT_EQ(traced("bar"), 0u);
  const size_t deaths = traced("clone", "RedSphere(Clone)") + traced("clone", "BlueSphere(Clone)");
  EXPECT_GE(deaths, 4u) << "every removed fighter left a death effect";
  // The spheres fall onto the ring and splash.
  game.run(2.0);
  EXPECT_GE(traced("clone", "redsplash(Clone)") + traced("clone", "bluesplash(Clone)"), 1u);

  // The side left alone dances and drives the bars its way.
  const bool playerWon = fighters(true) == 0;
  game.run(3.0);
  EXPECT_GT(playerWon ? bar().mavıcan : bar().kırmızıcan, 52);
  EXPECT_EQ(game.shared().RingBar.barboolhavaifısek, playerWon);
  for (Entity* e : game.scene().entities()) {
    if (!e->getAll<PLAYERAI>().empty() || !e->getAll<Enemy>().empty()) {
      if (auto* a = e->get<Animator>()) {
        EXPECT_TRUE(a->getBool("Dance")) << e->name();
      }
    }
  }
}

TEST_F(RingPlay, AFighterWalksToItsClosestOpponent) {
  // One player fighter between two lone enemies (crowd members, armed by their own contact).
  Entity& me = drop(false, {-5.0f, 3.0f, 0.0f}, 0);
  Entity& near = game.engine.clone(*game.engine.findTemplate("EnemyChar1"), {-1.0f, 3.0f, 2.0f}, identityRotation());
  Entity& far = game.engine.clone(*game.engine.findTemplate("EnemyChar2"), {5.0f, 3.0f, -5.0f}, identityRotation());
  for (Entity* e : {&near, &far}) {
    e->get<RigidBody>()->setKinematic(false);
  }
  ASSERT_TRUE(game.runUntil([&] { return fighters(false) == 1 && fighters(true) == 2; }, 3.0));
  EntityRef nearRef = near;
  const float start = glm::distance(me.position(), near.position());
  bool punched = false;
  size_t checked = 0;
  game.runUntil(
      [&] {
        if (!nearRef) {
          return true;
        }
        // The agent heads for the closest opponent as the scan over the collection picks it (checked
        // after frames in which nobody fell, since the search ran on the positions of this frame):
        // to where it stood, until it has moved away from there by the aim's slack.
        std::vector<Vec3> foes;
        for (Enemy* f : game.scene().componentsOf<Enemy>()) {
          foes.push_back(f->entity().position());
        }
        const NavAgent* agent = me.get<NavAgent>();
        EXPECT_TRUE(agent->enabled());
        const int k = ClosestGrid::scan(foes, me.position());
        if (k >= 0 && foes.size() == 2) {
          const Vec3 foe = foes[size_t(k)];
          EXPECT_LE(glm::distance(agent->destination(), foe),
                    Fighter::kAimSlack * glm::distance(me.position(), foe) * 1.001f + 1e-6f);
          ++checked;
        }
        punched = punched || me.get<Animator>()->getBool("UpperCut");
        return false;
      },
      6.0);
  EXPECT_GT(checked, 10u);
  EXPECT_TRUE(punched);
  if (nearRef) {
    EXPECT_LT(glm::distance(me.position(), near.position()), start - 1.0f) << "they closed in";
  }
}

}  // namespace
