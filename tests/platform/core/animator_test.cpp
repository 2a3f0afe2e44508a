// Animator parameters: by name and by interned id alike, only declared ones, only of their own kind;
// clip events raised by name as the clip time crosses them.
#include <gtest/gtest.h>

#include "platform/Animator.h"
#include "platform/Engine.h"

using namespace bb;

namespace {

TEST(AnimatorTest, ParametersReadAndWriteAlikeByNameAndById) {
  Engine engine;
  Animator& a = engine.create("A").add<Animator>();
  a.addBool("Walk");
  a.addFloat("Speed", 2.0f);
  a.addBool("Walk", true);  // declared again: one parameter, the new value
  EXPECT_EQ(Animator::paramId("Walk"), Animator::paramId(std::string("Wa") + "lk")) << "ids are by content";
  EXPECT_NE(Animator::paramId("Walk"), Animator::paramId("Speed"));
  EXPECT_EQ(a.parameters().size(), 2u);
  struct Case {
    const char* name;
    bool setTo;
    bool readsBool;
    float readsFloat;
  } cases[] = {{"Walk", false, false, 0.0f},     // a bool takes a bool
               {"Speed", true, false, 2.0f},     // a float ignores a bool
               {"Dance", true, false, 0.0f},     // undeclared: nothing happens
               {"Walk", true, true, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Animator::ParamId id = Animator::paramId(c.name);
    a.setBool(id, c.setTo);
    EXPECT_EQ(a.getBool(id), c.readsBool);
    EXPECT_EQ(a.getBool(c.name), c.readsBool);
    EXPECT_FLOAT_EQ(a.getFloat(id), c.readsFloat);
    EXPECT_EQ(a.hasParameter(id), a.parameters().count(c.name) == 1);
  }
  a.setFloat("Speed", 0.5f);
  EXPECT_FLOAT_EQ(a.getFloat(Animator::paramId("Speed")), 0.5f);
  EXPECT_EQ(std::get<float>(a.parameters().at("Speed")), 0.5f) << "the dump's view is the same value";
  // A second animator (of another engine) shares the ids, not the values.
  Engine other;
  Animator& b = other.create("B").add<Animator>();
  b.addBool("Walk");
  EXPECT_FALSE(b.getBool(Animator::paramId("Walk")));
}

}  // namespace
