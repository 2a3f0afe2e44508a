// The engine's own promises: routine timing in scaled time, routines ending with their owner and with
// deactivation, destruction at the end of the frame, deferred scene loads, start before the first
// frame, hooks reaching every behaviour of a crowded entity, handles reading empty, lookups seeing
// active entities only.
#include "platform/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <span>

#include "platform/Camera.h"

using namespace bb;

namespace {

// Kept outside the behaviours that write to it, so a test can still read the lines after those
// behaviours are destroyed.
struct Log {
  std::vector<std::string> lines;
};

class Probe : public Behaviour {
 public:
  explicit Probe(Log* log, std::string id = "p") : log(log), id(std::move(id)) {}
  std::string typeName() const override { return "Probe"; }
  void onAwake() override { log->lines.push_back(id + ":awake"); }
  void onStart() override { log->lines.push_back(id + ":start"); }
  void onUpdate() override { ++updates; }
  // The line carries the number of the frame that resumed the routine, so a test can pin the exact
  // frame and not just that the wait ended.
  Routine waitThen(double s, std::string what) {
    co_await wait(s);
    log->lines.push_back(id + ":" + what + "@" + std::to_string(engine().time().frame));
  }
  // The first line is written during the call itself, since the body runs at once up to its first
  // co_await; the second waits for a frame to finish.
  Routine twoFrames() {
    log->lines.push_back(id + ":eof-begin");
    co_await endOfFrame();
    log->lines.push_back(id + ":eof-end");
  }
  Log* log;
  std::string id;
  int updates = 0;
};

// The log is declared after the engine and therefore dies before it. That works while Probe writes
// nothing on detaching; a behaviour that logs in onDetach needs a log declared ahead of its
// engine, as in ComponentsDestroyedAloneLeaveInCreationOrder.
struct EngineFixture : ::testing::Test {
  Engine engine{7};
  Log log;
  void SetUp() override {
    engine.addScene("A", [](Engine& e) { e.create("a-root"); });
    engine.addScene("B", [](Engine& e) { e.create("b-root"); });
    engine.startScene("A");
  }
  // Many expectations below are worked out from the default step of 0.1 s, so changing it shifts
  // their frame numbers and times.
  void frames(int n, double dt = 0.1) {
    for (int k = 0; k < n; ++k) {
      engine.frame(dt);
    }
  }
};

TEST_F(EngineFixture, StartRunsBeforeTheFirstUpdateAndOnlyOnce) {
  auto& p = engine.create("x").add<Probe>(&log);
  // Awake has already run inside add, while start waits for the first frame.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"p:awake"}));
  frames(3);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"p:awake", "p:start"}));
  EXPECT_EQ(p.updates, 3);
}

TEST_F(EngineFixture, RoutineWaitsInScaledGameTime) {
  auto& p = engine.create("x").add<Probe>(&log);
  engine.setTimeScale(0.5f);
  p.waitThen(1.0, "done");  // 1 s of game time = 2 s of real time at half speed
  frames(19, 0.1);          // 0.95 s of game time
  EXPECT_EQ(log.lines.back(), "p:start");
  frames(1, 0.1);  // reaches 1.0
  // Frames are numbered from 0, so the twentieth one, which brings game time to 20 * 0.1 * 0.5 =
  // 1.0 s, is frame 19.
  EXPECT_EQ(log.lines.back(), "p:done@19");
}

TEST_F(EngineFixture, EndOfFrameResumesInTheSameFrame) {
  auto& p = engine.create("x").add<Probe>(&log);
  p.twoFrames();
  EXPECT_EQ(log.lines.back(), "p:eof-begin");
  frames(1);
  EXPECT_EQ(log.lines.back(), "p:eof-end");
}

TEST_F(EngineFixture, RoutineEndsWithItsBehaviourItsEntityOrDeactivation) {
  // Each case gets its own parent, child and log, and ends the routine in one way while it is
  // still waiting.
  struct Case {
    const char* what;
    std::function<void(Engine&, Entity&, Probe&)> act;
  };
  const Case cases[] = {
      {"behaviour destroyed", [](Engine& e, Entity&, Probe& p) { e.destroy(&p); }},
      {"entity destroyed", [](Engine& e, Entity& x, Probe&) { e.destroy(&x); }},
      {"parent destroyed", [](Engine& e, Entity& x, Probe&) { e.destroy(x.parent()); }},
      {"entity deactivated", [](Engine&, Entity& x, Probe&) { x.setActive(false); }},
      {"parent deactivated", [](Engine&, Entity& x, Probe&) { x.parent()->setActive(false); }},
  };
  for (const Case& c : cases) {
    Log l;
    Entity& parent = engine.create("parent");
    Entity& x = engine.create("x", &parent);
    auto& p = x.add<Probe>(&l);
    p.waitThen(0.5, "fired");
    EntityRef xr = x, pr = parent;
    c.act(engine, x, p);
    // Two frames are 0.2 s, enough for a destruction to take effect but short of the 0.5 s wait,
    // so the routine is cut off in mid-wait.
    frames(2);
    if (xr) {
      // Switching the survivors back on tells an ended routine from a suspended one: a suspended
      // one would resume and fire during the next ten frames, which cover 1 s.
      xr->setActive(true);
    }
    if (pr) {
      pr->setActive(true);
    }
    frames(10);
    EXPECT_EQ(std::count_if(l.lines.begin(), l.lines.end(), [](auto& s) { return s.find("fired") != s.npos; }), 0)
        << c.what;
  }
  // Ended routines must also be dropped from the engine's count, not merely kept from firing.
  EXPECT_EQ(engine.liveRoutines(), 0u);
}

TEST_F(EngineFixture, DestructionTakesEffectAtTheEndOfTheFrame) {
  Entity& parent = engine.create("parent");
  Entity& child = engine.create("child", &parent);
  parent.setTag("Player");
  EntityRef pr = parent, cr = child;
  // Destroys its target and looks at it again within the same update, which is the only moment
  // that shows the target outliving the call; after the frame the handles are already empty.
  struct Destroyer : Behaviour {
    std::string typeName() const override { return "D"; }
    EntityRef target;
    bool sawTag = false;
    void onUpdate() override {
      if (Entity* t = target.get()) {
        engine().destroy(t);
        sawTag = t->tag() == "Player" && engine().scene().get(t->id()) != nullptr;
      }
    }
  };
  auto& d = engine.create("d").add<Destroyer>();
  d.target = pr;
  frames(1);
  EXPECT_TRUE(d.sawTag);  // still there, tag readable, within the frame
  EXPECT_FALSE(pr);
  EXPECT_FALSE(cr);  // children go with it
  EXPECT_EQ(engine.scene().findByName("child"), nullptr);
}

// What goes at the frame's end is each destroyed entity's subtree as it stands then; the freed go in
// creation order whatever the order of the destroy calls (later slot reuse depends on it).
TEST_F(EngineFixture, DestroyedSubtreesAreTakenAsTheyStandAtTheFrameEnd) {
  struct Case {
    const char* what;
    // Listed in creation order, because the slot check at the end of the loop relies on back()
    // being the latest created of those that go.
    std::vector<std::string> gone;
  } cases[] = {{"parent and grandchild", {"p", "c", "g"}},
               {"child moved out first", {"p"}},
               {"stranger moved in", {"p", "c", "g", "s"}},
               {"stranger then parent", {"p", "c", "g", "s"}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Engine e;
    e.addScene("S", [](Engine&) {});
    e.startScene("S");
    Entity& p = e.create("p");
    Entity& c = e.create("c", &p);
    Entity& g = e.create("g", &c);
    Entity& s = e.create("s");
    const std::string what = k.what;
    if (what == "parent and grandchild") {
      // The grandchild is doomed twice, by its own call and through its parent, and must still be
      // freed once and in its place after p and c.
      e.destroy(&g), e.destroy(&p);
    }
    if (what == "child moved out first") {
      // The child leaves after the destroy call but before the frame ends, so it survives and
      // keeps its own child g with it.
      e.destroy(&p), c.setParent(nullptr);
    }
    if (what == "stranger moved in") {
      e.destroy(&p), s.setParent(&g);
    }
    if (what == "stranger then parent") {
      e.destroy(&s), e.destroy(&p);
    }
    // The map walks its names alphabetically, so gone comes out as c, g, p and the expected list
    // has to be sorted before comparing.
    std::map<std::string, EntityRef> refs{{"p", p}, {"c", c}, {"g", g}, {"s", s}};
    std::map<std::string, uint32_t> slot;
    for (auto& [name, r] : refs) {
      slot[name] = r.id().index;
    }
    e.frame(0.1);
    std::vector<std::string> gone;
    for (auto& [name, r] : refs) {
      if (!r) {
        gone.push_back(name);
      }
    }
    // Sorting a copy leaves k.gone in creation order. In "stranger then parent" s is destroyed
    // first, yet the frees run p, c, g, s, so the next entity takes the slot of s.
    std::vector<std::string> want = k.gone;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(gone, want);
    // The last freed slot is taken first: the latest created of the doomed.
    EXPECT_EQ(e.create("next").id().index, slot[k.gone.back()]);
  }
}

// Components destroyed alone leave at the frame's end in creation order of their entities, then of
// themselves, whatever the order of the calls; one whose entity goes too leaves with the entity; the
// lists keep the rest in creation order.
TEST(EngineLifetimes, ComponentsDestroyedAloneLeaveInCreationOrder) {
  // Logs its id at the moment it is detached, which makes the order of removal visible.
  struct Detach : Behaviour {
    Detach(Log* log, std::string id) : log(log), id(std::move(id)) {}
    std::string typeName() const override { return "Detach"; }
    void onDetach() override { log->lines.push_back(id); }
    Log* log;
    std::string id;
  };
  Log log;  // outlives the engine, whose end detaches the rest
  Engine engine;
  Entity& a = engine.create("a");
  Entity& b = engine.create("b");
  Entity& c = engine.create("c");
  Detach& a1 = a.add<Detach>(&log, "a1");
  Detach& b1 = b.add<Detach>(&log, "b1");
  Detach& a2 = a.add<Detach>(&log, "a2");
  Detach& b2 = b.add<Detach>(&log, "b2");
  Detach& c1 = c.add<Detach>(&log, "c1");
  c.add<Detach>(&log, "c2");
  Ref<Detach> keptA1 = &a1, keptB1 = &b1;
  // The calls are deliberately out of order: b2 comes before a2, and c1 is first destroyed alone
  // and then overtaken by its entity c, so it leaves with c, after c2.
  engine.destroy(&b2);
  engine.destroy(&c1);
  engine.destroy(&a2);
  engine.destroy(&c);
  engine.destroy(&c1);  // twice: once
  engine.frame(0.1);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"a2", "b2", "c2", "c1"}))
      << "alone first, by entity then component; the destroyed entity's own in reverse";
  EXPECT_TRUE(keptA1 && keptB1);
  std::vector<std::string> left;
  for (Detach* d : engine.scene().componentsOf<Detach>(false)) {
    left.push_back(d->id);
  }
  EXPECT_EQ(left, (std::vector<std::string>{"a1", "b1"}));
  std::vector<std::string> behaviours;
  for (Behaviour* bh : engine.scene().behaviours()) {
    // The cast holds because Detach is the only behaviour type added to this engine.
    behaviours.push_back(static_cast<Detach*>(bh)->id);
  }
  EXPECT_EQ(behaviours, left);
  EXPECT_EQ(a.components().size(), 1u);
  EXPECT_EQ(b.componentBySerial(b1.serial()), &b1);
  // A serial is looked up among the entity's own components, so one belonging to a finds nothing
  // on b.
  EXPECT_EQ(b.componentBySerial(a1.serial()), nullptr);
}

// A class's own operations answer like bound ones: by name, to events and to invoke, listed with them.
TEST_F(EngineFixture, OwnOperationsAnswerLikeBoundOnes) {
  // ownOperations hands out a view of the names array, so the array has to live as long as the
  // behaviour. An operation is run by its index in that view: "End" arrives as k = 1.
  struct Puncher : Behaviour {
    std::string typeName() const override { return "Puncher"; }
    std::span<const std::string_view> ownOperations() const override { return names; }
    void runOwnOperation(size_t k) override { calls.push_back(std::string(names[k])); }
    std::array<std::string_view, 2> names{"Punch", "End"};
    std::vector<std::string> calls;
  };
  Entity& e = engine.create("p");
  Puncher& p = e.add<Puncher>();
  p.bindOperation("Bound", [&p] { p.calls.push_back("bound"); });
  EXPECT_TRUE(p.hasOperation("Punch") && p.hasOperation("Bound"));
  EXPECT_FALSE(p.hasOperation("Kick"));
  e.sendEvent("End");
  e.sendEvent("Bound");
  // A name that no behaviour answers to is ignored by sendEvent, whereas invoke reports it by
  // returning false.
  e.sendEvent("Kick");
  EXPECT_TRUE(p.invoke("Punch"));
  EXPECT_FALSE(p.invoke("Kick"));
  EXPECT_EQ(p.calls, (std::vector<std::string>{"End", "bound", "Punch"}));
  // Bound and own names come back as one sorted list, although "Punch" is declared before "End".
  EXPECT_EQ(p.operationNames(), (std::vector<std::string>{"Bound", "End", "Punch"}));
}

// Entities carrying more behaviours than a delivery keeps on the stack, one delivering to the other
// from inside a hook, then again: every behaviour hears each delivery once, in creation order.
TEST_F(EngineFixture, DeliveryReachesEveryBehaviourOfACrowdedEntityThroughNesting) {
  constexpr int kEach = 20;
  Entity& a = engine.create("a");
  Entity& b = engine.create("b");
  for (int k = 0; k < kEach; ++k) {
    a.add<Probe>(&log, "a" + std::to_string(k));
    b.add<Probe>(&log, "b" + std::to_string(k));
  }
  log.lines.clear();
  std::vector<std::string> heard;
  // A std::function, because the lambda calls itself. The inner call passes nest = false, so
  // delivery goes one level deep and stops there.
  std::function<void(Entity&, bool)> deliver = [&](Entity& to, bool nest) {
    engine.forBehaviours(to, [&](Behaviour& hearer) {
      const std::string& id = static_cast<Probe&>(hearer).id;
      heard.push_back(id);
      if (nest && id == "a17") {
        deliver(b, false);
      }
    });
  };
  // The inner delivery runs to its end inside the hook of a17: a0 to a17 come first, then b0 to
  // b19, then a18 and a19, 40 ids in all.
  std::vector<std::string> expected;
  for (int k = 0; k < kEach; ++k) {
    expected.push_back("a" + std::to_string(k));
    if (k == 17) {
      for (int j = 0; j < kEach; ++j) {
        expected.push_back("b" + std::to_string(j));
      }
    }
  }
  // Repeating the delivery shows that a nested round leaves nothing behind that would drop or
  // double a hearer in the next one.
  for (int round = 0; round < 3; ++round) {
    heard.clear();
    deliver(a, true);
    EXPECT_EQ(heard, expected) << "round " << round;
  }
}

TEST_F(EngineFixture, HandlesReadEmptyAfterTheirSlotIsReused) {
  Entity& a = engine.create("a");
  auto& probe = a.add<Probe>(&log);
  EntityRef ra = a;
  Ref<Probe> rp = &probe;
  engine.destroy(&a);
  frames(1);
  Entity& b = engine.create("b");  // takes the freed slot
  // The index is the same, so a handle must compare more than the index to tell the old entity
  // from the new one.
  EXPECT_EQ(b.id().index, ra.id().index);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rp);
  int calls = 0;
  rp.call([&](Probe&) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST_F(EngineFixture, LookupsSeeActiveEntitiesOnlyInCreationOrder) {
  Entity& first = engine.create("twin");
  Entity& second = engine.create("twin");
  first.setTag("Enemy");
  second.setTag("Enemy");
  EXPECT_EQ(engine.scene().findByName("twin"), &first);
  EXPECT_EQ(engine.scene().findWithTag("Enemy"), &first);
  first.setActive(false);
  EXPECT_EQ(engine.scene().findByName("twin"), &second);
  EXPECT_EQ(engine.scene().findWithTag("Enemy"), &second);
  Entity& holder = engine.create("holder");
  Entity& hidden = engine.create("hidden", &holder);
  hidden.setActive(false);
  EXPECT_EQ(holder.find("hidden"), &hidden);  // path lookup finds inactive ones
  hidden.add<Probe>(&log, "h");
  second.add<Probe>(&log, "s");
  // Only "s" is listed: "h" sits on an inactive entity, and the first twin carries no Probe.
  auto live = engine.scene().componentsOf<Probe>();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0]->id, "s");
}

TEST_F(EngineFixture, TagLookupKeepsCreationOrderThroughRetagsAndDestruction) {
  Scene& s = engine.scene();
  Entity& a = engine.create("a");
  Entity& b = engine.create("b");
  Entity& c = engine.create("c");
  c.setTag("Fighter");
  b.setTag("Fighter");
  EXPECT_EQ(s.findWithTag("Fighter"), &b) << "the earlier entity wins, whatever order the tags came in";
  a.setTag("Fighter");
  EXPECT_EQ(s.findWithTag("Fighter"), &a);
  a.setTag("Other");
  EXPECT_EQ(s.findWithTag("Fighter"), &b) << "a retagged entity leaves its old tag";
  EXPECT_EQ(s.findWithTag("Other"), &a);
  engine.destroy(&b);
  EXPECT_EQ(s.findWithTag("Fighter"), &b) << "a destroyed entity is there until the frame ends";
  frames(1);
  EXPECT_EQ(s.findWithTag("Fighter"), &c);
  // Should d get the slot of b, it would sit ahead of c by index, so the lookup must order by
  // creation and not by slot.
  Entity& d = engine.create("d");  // may take b's slot
  d.setTag("Fighter");
  EXPECT_EQ(s.findWithTag("Fighter"), &c);
  c.setTag(std::string(kUntagged));
  EXPECT_EQ(s.findWithTag("Fighter"), &d);
  EXPECT_EQ(s.findWithTag(kUntagged), s.findByName("a-root")) << "the default tag is found too";
  engine.destroy(s.findByName("a-root"));
  frames(1);
  // With a-root gone, c is the earliest entity carrying the default tag: a still has "Other" and b
  // was destroyed.
  EXPECT_EQ(s.findWithTag(kUntagged), &c);
  EXPECT_EQ(s.findWithTag("Nobody"), nullptr);
}

TEST_F(EngineFixture, SceneLoadWaitsForTheEndOfTheFrame) {
  struct Loader : Behaviour {
    std::string typeName() const override { return "L"; }
    // Points to a flag in the test, because the loader itself is destroyed along with the old
    // scene.
    bool* stillThere = nullptr;
    void onUpdate() override {
      engine().loadScene("B");
      *stillThere = engine().scene().findByName("a-root") != nullptr;
    }
  };
  bool stillThere = false;
  auto& l = engine.create("l").add<Loader>();
  l.stillThere = &stillThere;
  EntityRef lr = l.entity();
  frames(1);
  EXPECT_TRUE(stillThere);  // the old scene stood for the rest of that frame
  EXPECT_EQ(engine.sceneName(), "B");
  EXPECT_FALSE(lr);
  EXPECT_NE(engine.scene().findByName("b-root"), nullptr);
  EXPECT_EQ(engine.scene().findByName("a-root"), nullptr);
}

TEST_F(EngineFixture, StateSurvivesSceneLoadsButNotANewEngine) {
  struct Flags {
    int n = 0;
  };
  // State is kept per type and per engine and is default-made on first use, so the other engine
  // below reads 0.
  engine.state<Flags>().n = 5;
  engine.loadScene("B");
  frames(1);
  EXPECT_EQ(engine.state<Flags>().n, 5);
  Engine other;
  EXPECT_EQ(other.state<Flags>().n, 0);
}

TEST_F(EngineFixture, FrameTimeIsScaledAndClamped) {
  engine.setTimeScale(2.0f);
  engine.frame(5.0);  // a stall: clamped to 0.333 s before scaling
  // The order matters: 0.333 * 2 = 0.666, while scaling first and clamping afterwards would give
  // 0.333.
  EXPECT_FLOAT_EQ(engine.time().deltaTime, 0.666f);
}

TEST_F(EngineFixture, APauseStopsGameTimeRoutinesAndUpdatesUntilResumedOrReloaded) {
  // Inherits the counting and logging of Probe and differs only in asking for updates during a
  // pause, so the two counts can be compared directly.
  struct Menu : Probe {
    using Probe::Probe;
    bool updatesWhilePaused() const override { return true; }
  };
  auto& p = engine.create("x").add<Probe>(&log);
  auto& m = engine.create("m").add<Menu>(&log, "m");
  p.waitThen(0.25, "done");
  frames(1);
  engine.setPaused(true);
  const double t = engine.time().time;
  frames(11);
  EXPECT_EQ(engine.time().time, t);
  // Unscaled time runs on through the pause: 1 + 11 frames of 0.1 s make 1.2 s.
  EXPECT_NEAR(engine.time().unscaledTime, 1.2, 1e-9);
  EXPECT_EQ(p.updates, 1);
  EXPECT_EQ(m.updates, 12);
  EXPECT_EQ(log.lines.back(), "m:start") << "the routine's wait ran on game time";
  engine.setPaused(false);
  frames(2);
  EXPECT_EQ(p.updates, 3);
  // Game time reaches 0.2 s and then 0.3 s, passing the 0.25 s wait on the second frame. Paused
  // frames are numbered too, so this fourteenth frame is number 13.
  EXPECT_EQ(log.lines.back(), "p:done@13");
  engine.setPaused(true);
  engine.loadScene("B");
  frames(1);
  EXPECT_FALSE(engine.paused()) << "a new scene starts running";
}

TEST_F(EngineFixture, CloneIsNamedAndAwakesAfterItsTreeIsBuilt) {
  struct Reader : Behaviour {
    std::string typeName() const override { return "R"; }
    // Stays -1 if awake never runs. The part is created after the Reader is added, so an awake
    // inside add, as for a plain entity, would count 0 children.
    int childrenAtAwake = -1;
    void onAwake() override { childrenAtAwake = int(entity().children().size()); }
  };
  engine.addTemplate({"Thing", [](Entity& root) {
                        root.add<Reader>();
                        root.engine().create("part", &root);
                      }});
  Entity& c = engine.clone(*engine.findTemplate("Thing"), Vec3(1, 2, 3), identityRotation());
  EXPECT_EQ(c.name(), "Thing(Clone)");
  EXPECT_EQ(c.position(), Vec3(1, 2, 3));
  EXPECT_EQ(c.get<Reader>()->childrenAtAwake, 1);
}

// A template replaced or withdrawn is no longer found, but a pointer taken before still reads it.
TEST_F(EngineFixture, WithdrawnTemplateIsNotFoundButEarlierPointersStayValid) {
  engine.addTemplate({"Thing", nullptr});
  const Template* first = engine.findTemplate("Thing");
  engine.addTemplate({"Thing", [](Entity& root) { root.setTag("second"); }});
  const Template* second = engine.loadResource("Thing");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->name, "Thing");
  engine.removeTemplate("Thing");
  engine.removeTemplate("Absent");
  EXPECT_EQ(engine.loadResource("Thing"), nullptr);
  // The builder still runs through the earlier pointer, although the name no longer finds the
  // template.
  EXPECT_EQ(engine.clone(*second, Vec3(0), identityRotation()).tag(), "second");
}

TEST(Random, HalfOpenRangeAndSeeded) {
  Random a(42), b(42);
  bool seen[3] = {};
  for (int k = 0; k < 300; ++k) {
    const int v = a.range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    seen[v] = true;
    // Each turn draws once from both generators, which keeps them in step; an extra draw from one
    // would break the comparison.
    EXPECT_EQ(v, b.range(0, 3));
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  // An empty range has no value below its upper bound, so it gives back the bound itself.
  EXPECT_EQ(a.range(5, 5), 5);
}

}  // namespace

namespace {

TEST(CameraTest, WorldRightIsScreenRightAndTheRayGoesBackThroughThePixel) {
  Engine engine;
  engine.addScene("S", [](Engine& e) {
    Entity& c = e.create("cam");
    c.setPosition(Vec3(0, 5, -20));
    c.setEulerAngles(Vec3(10, 0, 0));
    c.add<Camera>(55.0f);
  });
  engine.startScene("S");
  Camera* cam = engine.scene().first<Camera>();
  const Vec2 screen(540, 960);
  Vec2 right, up;
  ASSERT_TRUE(cam->worldToScreen(Vec3(3, 2, 0), screen, right));
  // The camera looks 10 degrees down from height 5, so at z = 0 its centre line is at about 5 - 20
  // * 0.176 = 1.5; a point at height 6 is above it.
  ASSERT_TRUE(cam->worldToScreen(Vec3(0, 6, 0), screen, up));
  EXPECT_GT(right.x, screen.x / 2);
  EXPECT_GT(up.y, screen.y / 2);  // pixels run y up
  Vec3 o, d;
  cam->screenRay(right, screen, o, d);
  const Vec3 toPoint = glm::normalize(Vec3(3, 2, 0) - o);
  // For unit vectors this dot product allows about a quarter of a degree between the ray and the
  // true direction.
  EXPECT_GT(glm::dot(d, toPoint), 0.99999f);
}

}  // namespace
