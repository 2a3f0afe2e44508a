/*
 * Gives a test its own engine holding one scene and a text trace, plus helpers that step time and
 * look up what the behaviours spawned. The constructor registers the templates before it starts
 * the scene, because the build looks them up by name. A test then sets flags in the engine's
 * shared state or fields on the behaviours, advances with `frame`, `run` or `runUntil`, and finds
 * characters by name and tag prefix. The shared state outlives a restart of the scene, while the
 * entities and behaviours are built anew, so the accessors look them up on each call.
 */
#pragma once
// A bare level for the crowd behaviours: throwaway character templates of both sides, six spawn
// points and three 2x arrays per side, the two indicators, `ackapadestroyer`, both spawners and the
// enemy launch AI (created in that order, so EnemyAI runs after EnemySpawn within a frame). Tests
// change the behaviours' fields before the first frame to break the content on purpose.
#include <sstream>
#include <string>
#include <vector>

#include "crowds/CharacterSpawn.h"
#include "crowds/EnemyAI.h"
#include "crowds/EnemySpawn.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/RigidBody.h"

namespace bb::test {

inline constexpr const char* kCrowdScene = "Crowds";

inline Vec3 playerPoint(int n) { return {float(n), 1.0f, -40.0f}; }
inline Vec3 enemyPoint(int n) { return {float(n), 1.0f, 40.0f}; }
// Slots are 10 apart on x and an entry adds at most 5, so a position identifies side, slot and
// entry. Player side -1, slot -1, entry 3 gives (-7, 5, -24); slot 0 covers x 0 to 5 and slot 1
// covers 10 to 15.
inline Vec3 twoXPoint(int side, int slot, int j) { return {float(slot) * 10.0f + float(j), 5.0f, float(side) * 24.0f}; }
// Only the first enemy spawn point gets this turn, which lets a test tell a clone facing like
// entry 0 from one facing like its own point.
inline const Vec3 kEnemyFirstEuler{0.0f, 180.0f, 0.0f};

struct CrowdScene {
  Engine engine;
  std::ostringstream trace;

  explicit CrowdScene(uint64_t seed = 1) : engine(seed) {
    auto character = [&](const char* name, const char* tag, bool body) {
      // `tag` and `body` are captured by value because this runs at clone time, long after the
      // helper's parameters are gone. The tag pointer stays valid since callers pass string
      // literals.
      engine.addTemplate(Template{name, [tag, body](Entity& root) {
                                    root.setTag(tag);
                                    if (body) {
                                      root.add<RigidBody>(10.0f);
                                    }
                                  }});
    };
    for (int n = 0; n < 6; ++n) {
      // Number 0 is the launch character: it alone has the bare side tag by which the crowd finds
      // its parent, and the body that a launch pushes.
      character(std::string("T").append(std::to_string(n)).c_str(), n == 0 ? "Player" : "PlayerFighter", n == 0);
      character(std::string("E").append(std::to_string(n)).c_str(), n == 0 ? "Enemy" : "EnemyFighter", n == 0);
    }
    // Only the player has a doubling template of its own; the enemy doubles with its `E1`
    // template.
    character("T2x", "PlayerFighter", false);
    engine.addScene(kCrowdScene, [](Engine& e) { build(e); });
    // Attached before the scene starts, so that whatever the build traces is captured too.
    engine.trace().setSink(&trace);
    engine.startScene(kCrowdScene);
  }

  // Runs again at each `startScene`, so it must work from the engine alone. Templates are not
  // created here: they belong to the engine and are registered once by the constructor.
  static void build(Engine& e) {
    auto points = [&](const char* prefix, int count, auto where) {
      std::vector<EntityRef> v;
      for (int n = 0; n < count; ++n) {
        Entity& p = e.create(prefix + std::to_string(n));
        p.setPosition(where(n));
        v.emplace_back(p);
      }
      return v;
    };
    auto templates = [&](const char* prefix) {
      std::vector<const Template*> v;
      for (int n = 0; n < 6; ++n) {
        // NOLINTNEXTLINE(performance-inefficient-vector-operation): a handful of items
        v.push_back(e.findTemplate(prefix + std::to_string(n)));
      }
      return v;
    };
    for (const char* name : {"CircularSimple", "EnemyCircle"}) {
      e.create(name).add<Animator>().addBool("Bar");
    }
    Entity& zone = e.create("ackapadestroyer");
    // Starts inactive, so that a pulse shows up as `activeSelf` turning true.
    zone.setActive(false);

    Entity& spawners = e.create("Spawners");
    auto& player = spawners.add<CharacterSpawn>();
    player.Chars = templates("T");
    player.Character2x = e.findTemplate("T2x");
    player.CharsPosition = points("P", 6, playerPoint);
    player.Left2XPos = points("PL", 6, [](int j) { return twoXPoint(-1, -1, j); });
    player.Middle2XPos = points("PM", 6, [](int j) { return twoXPoint(-1, 0, j); });
    player.Right2XPos = points("PR", 6, [](int j) { return twoXPoint(-1, 1, j); });
    player.ackapadestroyer = &zone;

    auto& enemy = spawners.add<EnemySpawn>();
    enemy.Chars = templates("E");
    enemy.CharsPosition = points("Q", 6, enemyPoint);
    enemy.CharsPosition[0]->setEulerAngles(kEnemyFirstEuler);
    // The enemy faces the other way, so its left is slot 1, on the positive x side, where the
    // player's left is slot -1.
    enemy.Left2XPos = points("QL", 6, [](int j) { return twoXPoint(1, 1, j); });
    enemy.Middle2XPos = points("QM", 6, [](int j) { return twoXPoint(1, 0, j); });
    enemy.Right2XPos = points("QR", 6, [](int j) { return twoXPoint(1, -1, j); });

    e.create("EnemyAI").add<EnemyAI>();
  }

  SharedState& shared() { return engine.state<SharedState>(); }
  Scene& scene() { return engine.scene(); }
  CharacterSpawn& player() { return *scene().first<CharacterSpawn>(); }
  EnemySpawn& enemy() { return *scene().first<EnemySpawn>(); }
  EnemyAI& ai() { return *scene().first<EnemyAI>(); }

  // One frame of `seconds` of game time (the engine clamps unscaled frames, so long ones are scaled).
  void frame(double seconds = 1.0 / 60.0) {
    // Game time is the frame length times the time scale. For 0.5 s the scale is 2 and the engine
    // gets a frame of 0.25 s; for 1/60 s the scale stays 1.
    const double scale = seconds > 0.25 ? seconds / 0.25 : 1.0;
    engine.setTimeScale(float(scale));
    engine.frame(seconds / scale);
  }
  void run(double seconds, double dt = 1.0 / 60.0) {
    // The small margin absorbs rounding in the summed frame times: without it, 0.5 s at 60 fps
    // could end just short of the mark after 30 frames and take a 31st.
    const double end = engine.time().time + seconds - 1e-9;
    while (engine.time().time < end) {
      frame(dt);
    }
  }
  template <class P>
  bool runUntil(P pred, double maxSeconds, double dt = 1.0 / 60.0) {
    const double end = engine.time().time + maxSeconds;
    // The condition is tested before the first frame and again after the last one, so one that
    // already holds costs no time and one met exactly at the limit still counts.
    while (!pred()) {
      if (engine.time().time >= end) {
        return false;
      }
      frame(dt);
    }
    return true;
  }

  // Live entities of that name and tag side ("Player"/"Enemy" prefix of the tag), in creation order.
  std::vector<Entity*> named(std::string_view name, std::string_view side = "") {
    std::vector<Entity*> out;
    for (Entity* e : scene().entities()) {
      // Entities marked for destruction stay in the list until the frame ends, so they are
      // filtered out here. The side is a prefix: "Enemy" also matches "Enemy2" and "EnemyFighter",
      // and an empty one matches any tag.
      if (!e->destroyPending() && e->name() == name && e->tag().starts_with(side)) {
        out.push_back(e);
      }
    }
    return out;
  }
  Entity* character(int n, std::string_view side) {
    auto v = named(std::string("Char").append(std::to_string(n)), side);
    // The newest one wins, so when a launched crowd and a new sequence coexist this returns the
    // member of the new sequence, or null if there is none.
    return v.empty() ? nullptr : v.back();
  }
  // Finds doubling clones only: the spawners rename the characters of a sequence to `Char<n>`,
  // while doubling clones keep their clone name.
  std::vector<Entity*> clonesOf(std::string_view templ) { return named(std::string(templ) + "(Clone)"); }
  // The indicator must exist and have an animator; neither lookup is checked for null.
  bool bar(const char* indicator) { return scene().findByName(indicator)->get<Animator>()->getBool("Bar"); }
  Entity& zone() {
    for (Entity* e : scene().entities()) {
      if (e->name() == "ackapadestroyer") {
        return *e;
      }
    }
    // Reached only if the scene has no such entity, and it ends the whole test program rather than
    // the one test.
    std::abort();
  }
};

}  // namespace bb::test
