#pragma once
// A bare course scene for the course's tests: RandomTranbolin with template sets of chosen tags, its
// slot positions, parents and closedragobj, plus helpers to build characters and bare boards. No
// physics is registered, so nothing moves on its own: tests call the contact hooks themselves.
#include <string>
#include <vector>

#include "course/RandomTranbolin.h"
#include "course/Tahta.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/RigidBody.h"

namespace bb::test {

inline const char* const kPlayerParams[] = {"TahtaSol", "TahtaOrta", "TahtaSag"};
inline const char* const kEnemyParams[] = {"Left", "Middle", "Right"};

// Where the fixture puts each slot (distinct, so a board is known by its position).
inline Vec3 slotPoint(SlotId id) { return Vec3(float(int(id)) * 10.0f, 0.0f, 100.0f); }

struct CourseScene {
  Engine engine;
  RandomTranbolin* course = nullptr;
  Entity* closedragobj = nullptr;
  double dt = 1.0 / 60.0;

  // Template k of a side is named "P<k>" / "E<k>" and carries tag k of its list.
  // NOLINTNEXTLINE(performance-unnecessary-value-param): a small test or loop helper
  explicit CourseScene(uint64_t seed = 1, std::vector<std::string> playerTags = {"Untagged", "2x", "Big", "PowerUp"},
                       // NOLINTNEXTLINE(performance-unnecessary-value-param): a small test or loop helper
                       std::vector<std::string> enemyTags = {"Untagged", "2x", "Big", "PowerUp"})
      : engine(seed) {
    addBoards("P", playerTags, kPlayerParams);
    addBoards("E", enemyTags, kEnemyParams);
    engine.addTemplate(Template{"PF", nullptr});
    engine.addTemplate(Template{"EF", nullptr});
    engine.addScene("Course", [this, np = playerTags.size(), ne = enemyTags.size()](Engine& e) {
      closedragobj = &e.create("closedragobj");
      Entity& holder = e.create("RandomTranbolin");
      auto& c = holder.add<RandomTranbolin>();
      for (size_t k = 0; k < np; ++k) {
        c.Tranbolins.push_back(e.findTemplate(std::string("P").append(std::to_string(k))));
      }
      for (size_t k = 0; k < ne; ++k) {
        c.TranbolinsEnemy.push_back(e.findTemplate(std::string("E").append(std::to_string(k))));
      }
      c.FirstTranbolin = e.findTemplate("PF");
      c.EnemyFirstTranbolin = e.findTemplate("EF");
      c.MainAreaCharacter = &e.create("MainAreaCharacter");
      c.MainAreaEnemy = &e.create("MainAreaEnemy");
      c.FirstArea = point(e, "FirstArea", Vec3(0, 0, -50));
      c.FirstAreaEnemy = point(e, "FirstAreaEnemy", Vec3(0, 0, 50));
      c.Area2 = point(e, "Area2", slotPoint(SlotId::PlayerLeft));
      c.Area3 = point(e, "Area3", slotPoint(SlotId::PlayerMiddle));
      c.Area4 = point(e, "Area4", slotPoint(SlotId::PlayerRight));
      c.Area2Enemy = point(e, "Area2Enemy", slotPoint(SlotId::EnemyLeft));
      c.Area3Enemy = point(e, "Area3Enemy", slotPoint(SlotId::EnemyMiddle));
      c.Area4Enemy = point(e, "Area4Enemy", slotPoint(SlotId::EnemyRight));
      c.closedragobj = closedragobj;
      course = &c;
      if (edit) {
        edit(c);
      }
    });
  }
  // Changes the editor-set fields before the scene starts (call before start()).
  std::function<void(RandomTranbolin&)> edit;

  void start() {
    engine.startScene("Course");
    frame();
  }
  void frame() { engine.frame(dt); }
  void run(double seconds) {
    const double end = engine.time().time + seconds - 1e-9;
    while (engine.time().time < end) {
      frame();
    }
  }
  SharedState& shared() { return engine.state<SharedState>(); }

  // Live boards (not being destroyed) standing at a slot's position, in creation order.
  std::vector<Entity*> boardsAt(SlotId id) {
    std::vector<Entity*> out;
    for (Entity* e : engine.scene().entities()) {
      if (!e->destroyPending() && e->get<Tahta>() && e->position() == slotPoint(id)) {
        out.push_back(e);
      }
    }
    return out;
  }

 private:
  template <size_t N>
  void addBoards(const char* prefix, const std::vector<std::string>& tags, const char* const (&params)[N]) {
    for (size_t k = 0; k < tags.size(); ++k) {
      engine.addTemplate(Template{prefix + std::to_string(k), [tag = tags[k], &params](Entity& root) {
                                    root.setTag(tag);
                                    auto& a = root.add<Animator>();
                                    for (const char* p : params) {
                                      a.addBool(p, false);
                                    }
                                  }});
    }
  }
  static EntityRef point(Engine& e, const char* name, Vec3 at) {
    Entity& p = e.create(name);
    p.setPosition(at);
    return &p;
  }
};

// A character as the boards see it: a rigid body, an animator with "Speed" 1, both hand fires
// (inactive), and crowd members Char1..Char<members> with the same. `skip` leaves one member out.
inline Entity& makeCharacter(Engine& e, const std::string& name, const std::string& tag, int members = 5, int skip = 0,
                             bool body = true, bool animator = true) {
  auto withFires = [&](Entity& c, bool anim) {
    if (anim) {
      c.add<Animator>().addFloat("Speed", 1.0f);
    }
    for (const char* path : {Tahta::kLeftFirePath, Tahta::kRightFirePath}) {
      Entity* at = &c;
      std::string p = path;
      size_t s = 0;
      while (s <= p.size()) {
        const size_t n = p.find('/', s);
        const std::string part = p.substr(s, n == std::string::npos ? std::string::npos : n - s);
        Entity* next = at->child(part);
        at = next ? next : &e.create(part, at);
        if (n == std::string::npos) {
          break;
        }
        s = n + 1;
      }
      at->setActive(false);
    }
  };
  Entity& root = e.create(name);
  root.setTag(tag);
  if (body) {
    root.add<RigidBody>(8.0f);
  }
  withFires(root, animator);
  for (int n = 1; n <= members; ++n) {
    if (n != skip) {
      withFires(e.create(std::string("Char").append(std::to_string(n)), &root), true);
    }
  }
  return root;
}

inline float speedOf(Entity& e) {
  auto* a = e.get<Animator>();
  return a ? a->getFloat("Speed") : -1.0f;
}
inline bool firesOn(Entity& e) {
  Entity* l = e.find(Tahta::kLeftFirePath);
  Entity* r = e.find(Tahta::kRightFirePath);
  return l && r && l->activeSelf() && r->activeSelf();
}

}  // namespace bb::test
