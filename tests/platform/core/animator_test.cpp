// Animator parameters: by name and by interned id alike, only declared ones, only of their own kind;
// clip events raised by name as the clip time crosses them.
#include "platform/Animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"

using namespace bb;

namespace {

TEST(AnimatorTest, ParametersReadAndWriteAlikeByNameAndById) {
  Engine engine;
  Animator& a = engine.create("A").add<Animator>();
  a.addBool("Walk");
  a.addFloat("Speed", 2.0f);
  a.addBool("Walk", true);  // declared again: one parameter, the new value
  EXPECT_EQ(a.paramId("Walk"), a.paramId(std::string("Wa") + "lk")) << "ids are by content";
  EXPECT_NE(a.paramId("Walk"), a.paramId("Speed"));
  EXPECT_EQ(a.parameters().size(), 2u);
  struct Case {
    const char* name;
    bool setTo;
    bool readsBool;
    float readsFloat;
  } cases[] = {{"Walk", false, false, 0.0f},  // a bool takes a bool
               {"Speed", true, false, 2.0f},  // a float ignores a bool
               {"Dance", true, false, 0.0f},  // undeclared: nothing happens
               {"Walk", true, true, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Animator::ParamId id = a.paramId(c.name);
    a.setBool(id, c.setTo);
    EXPECT_EQ(a.getBool(id), c.readsBool);
    EXPECT_EQ(a.getBool(c.name), c.readsBool);
    EXPECT_FLOAT_EQ(a.getFloat(id), c.readsFloat);
    EXPECT_EQ(a.hasParameter(id), a.parameters().count(c.name) == 1);
  }
  a.setFloat("Speed", 0.5f);
  EXPECT_FLOAT_EQ(a.getFloat(a.paramId("Speed")), 0.5f);
  EXPECT_EQ(std::get<float>(a.parameters().at("Speed")), 0.5f) << "the dump's view is the same value";
  // Another engine interns on its own, in the order it meets the names, and keeps its own values.
  Engine other;
  Animator& b = other.create("B").add<Animator>();
  b.addFloat("Speed", 3.0f);
  b.addBool("Walk");
  EXPECT_EQ(a.paramId("Walk"), 1u);
  EXPECT_EQ(b.paramId("Speed"), 1u) << "the first name this engine met, whatever the other holds";
  EXPECT_EQ(b.paramId("Walk"), 2u);
  EXPECT_FALSE(b.getBool(b.paramId("Walk")));
  EXPECT_TRUE(a.getBool(a.paramId("Walk")));
  EXPECT_FLOAT_EQ(b.getFloat("Speed"), 3.0f);
  EXPECT_FLOAT_EQ(a.getFloat("Speed"), 0.5f);
}

// Records the clip events it is sent, with the clip time at which each arrived.
class EventLog : public Behaviour {
 public:
  std::string typeName() const override { return "EventLog"; }
  void onAwake() override {
    for (const char* name : {"Hit", "End", "Start"}) {
      bindOperation(name, [this, name] { events.push_back(name); });
    }
  }
  std::vector<std::string> events;
};

struct AnimatorClips : ::testing::Test {
  Engine engine;
  Entity& e = engine.create("Character");
  EventLog& log = e.add<EventLog>();
  std::shared_ptr<AnimatorController> controller = std::make_shared<AnimatorController>();
  Animator* animator = nullptr;
  void SetUp() override {
    controller->clips = {Clip{"Idle", 1.0f, true, {{0.0f, "Start"}, {0.5f, "Hit"}}},
                         Clip{"Punch", 0.4f, false, {{0.2f, "Hit"}, {0.4f, "End"}}}};
    controller->choose = [](const Animator& a) { return a.getBool("Punch") ? "Punch" : "Idle"; };
    animator = &e.add<Animator>(controller);
    animator->addBool("Punch");
    animator->addFloat("Speed", 1.0f);
  }
};

TEST_F(AnimatorClips, ALoopRaisesEachCrossedEventOncePerTurn) {
  animator->advance(0.25f);  // Idle starts: its time-0 event comes first
  animator->advance(0.5f);   // crosses 0.5
  animator->advance(0.5f);   // wraps past 1.0 and 0 (Start again), stops at 0.25
  EXPECT_EQ(log.events, (std::vector<std::string>{"Start", "Hit", "Start"}));
  EXPECT_NEAR(animator->clipTime(), 0.25f, 1e-5f);
  log.events.clear();
  animator->advance(2.5f);  // a frame longer than the clip: the rest of this turn, then the new turn's start
  EXPECT_EQ(log.events, (std::vector<std::string>{"Hit", "Start", "Hit"}));
  EXPECT_NEAR(animator->clipTime(), 0.75f, 1e-5f);
}

TEST_F(AnimatorClips, AParameterSwitchesTheClipAndAOneShotStopsAtItsEnd) {
  animator->advance(0.1f);
  animator->setBool("Punch", true);
  animator->setFloat("Speed", 2.0f);  // twice as fast: 0.15 s covers 0.3 of the clip
  animator->advance(0.15f);
  ASSERT_EQ(animator->currentClip()->name, "Punch");
  EXPECT_NEAR(animator->clipTime(), 0.3f, 1e-5f) << "a new clip starts from 0";
  animator->advance(1.0f);
  animator->advance(1.0f);
  EXPECT_EQ(log.events, (std::vector<std::string>{"Start", "Hit", "End"})) << "the end is raised once";
  EXPECT_FLOAT_EQ(animator->clipTime(), 0.4f);
}

}  // namespace
