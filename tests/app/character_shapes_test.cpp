// Characters flattened for drawing: one shape per make wherever its characters stand, and the posed
// matrices kept per make and pose frame within their budget, whatever the crowd.
#include <gtest/gtest.h>

#include "app/CharacterShapes.h"
#include "content/Content.h"
#include "platform/Engine.h"

namespace bb {
namespace {

struct Crowd {
  Engine engine{3};
  std::vector<Entity*> who;
  // `count` characters of one make; `ownMakes`: each with a hand held a little differently.
  Crowd(int count, bool ownMakes) {
    registerContent(engine);
    for (int i = 0; i < count; ++i) {
      Entity& c = engine.clone(*engine.findTemplate("PlayerChar1"), Vec3(float(i), 1.0f, 0.0f),
                               fromEuler(Vec3(0.0f, 10.0f * float(i), 0.0f)));
      if (ownMakes) {
        Entity* hips = c.find("mixamorig:Hips");
        hips->setLocalPosition(hips->localPosition() + Vec3(0.0f, 0.001f * float(i), 0.0f));
      }
      who.push_back(&c);
    }
  }
};

TEST(CharacterShapes, CharactersOfOneMakeShareOneShapeWhereverTheyStand) {
  Crowd crowd(6, false);
  CharacterShapes shapes;
  std::vector<Entity*> extras;
  CharacterShape* first = shapes.shapeOf(*crowd.who[0], extras);
  ASSERT_NE(first, nullptr);
  EXPECT_GT(first->meshes.size(), 10u);
  for (Entity* c : crowd.who) {
    EXPECT_EQ(shapes.shapeOf(*c, extras), first);
  }
  crowd.who[1]->find("mixamorig:Hips/mixamorig:Spine")->setLocalScale(Vec3(1.3f));
  EXPECT_NE(shapes.shapeOf(*crowd.who[1], extras), first) << "a changed part is another make";
  EXPECT_EQ(shapes.size(), 2u);
}

TEST(CharacterShapes, PosedMatricesStayWithinTheirBudgetAndStayRight) {
  Crowd crowd(40, true);  // forty makes of one character each
  PoseTable table;
  constexpr size_t kBudget = size_t(256) << 10;
  CharacterShapes small(kBudget), roomy;
  std::vector<Entity*> extras;
  for (int step = 0; step < 30; ++step) {
    const PoseTable::Frame& frame = table.at(PoseInput{PoseClip::Walk, 0.033f * float(step), 1.0f, 0.0f});
    for (Entity* c : crowd.who) {
      CharacterShape* a = small.shapeOf(*c, extras);
      CharacterShape* b = roomy.shapeOf(*c, extras);
      ASSERT_TRUE(a && b);
      const Mat4* pa = small.posedAt(*a, frame);
      const Mat4* pb = roomy.posedAt(*b, frame);
      for (size_t k = 0; k < a->meshes.size() + a->marked.size(); ++k) {
        ASSERT_EQ(pa[k], pb[k]) << "step " << step << ", matrix " << k;
      }
      ASSERT_LE(small.posedBytes(), kBudget);
    }
  }
  EXPECT_GT(roomy.posedBytes(), kBudget) << "the crowd should need more than the small budget";
}

}  // namespace
}  // namespace bb
