// Each ring variant lays its own floor, and the navigation mesh built from it covers that floor
// and nothing else: a smaller ring ends sooner, a pit ring has a hole the fighters walk round.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "content/Layout.h"
#include "content/Level.h"
#include "content/RingTuning.h"
#include "platform/Engine.h"
#include "platform/nav/NavSystem.h"

namespace bb {
void registerRingTemplates(Engine& e);  // content/Ring.cpp
}

using namespace bb;

namespace {

struct MeshCase {
  const char* variant;
  std::vector<Vec2> on, off;  // floor points (x, z) on the mesh and off it
};

// Just inside and just outside the edges: the standard ring's and the small one's (three quarters).
constexpr float kIn = layout::kRingHalf - 0.6f, kOut = layout::kRingHalf + 0.6f;
constexpr float kSmallIn = 0.75f * layout::kRingHalf - 0.6f, kSmallOut = 0.75f * layout::kRingHalf + 0.6f;
const MeshCase kMeshCases[] = {
    {"standard", {{0, 0}, {kIn, 0}, {-kIn, -kIn}, {1, 1}}, {{kOut, 0}, {0, -kOut - 0.4f}}},
    {"small", {{0, 0}, {kSmallIn, 0}, {-kSmallIn, kSmallIn}}, {{kSmallOut, 0}, {kIn, 0}, {0, -kIn}}},
    {"pit", {{0, -2}, {2, 0}, {-2, 2}, {kIn, 0}}, {{0, 0}, {1, 1}, {-1.3f, 0}, {0, 1.3f}}},
    {"no such variant: standard", {{0, 0}, {kIn, 0}}, {{kOut, 0}}},
};

std::string caseName(const testing::TestParamInfo<MeshCase>& info) {
  std::string n = info.param.variant;
  n = n.substr(0, n.find(':'));
  for (char& c : n) {
    c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return n;
}

class RingVariantMesh : public testing::TestWithParam<MeshCase> {};

TEST_P(RingVariantMesh, CoversTheVariantsFloorAndNothingElse) {
  const MeshCase& c = GetParam();
  const std::string variant(c.variant);
  const tuning::RingShape& shape = tuning::ringShape(variant.substr(0, variant.find(':')));
  Engine engine{1};
  addWorldSystems(engine);
  registerRingTemplates(engine);
  engine.addScene("RingOnly", [&shape](Engine& e) {
    LevelRefs refs;
    buildRing(e, refs, shape);
  });
  engine.startScene("RingOnly");
  engine.frame(1.0 / 60);
  NavSystem& nav = *engine.system<NavSystem>();
  ASSERT_TRUE(nav.lastBuild().ok) << nav.lastBuild().message;
  const float top = 1.0f;
  const glm::vec3 near{0.05f, 0.5f, 0.05f};  // the point itself, give or take a cell
  for (const Vec2 p : c.on) {
    EXPECT_TRUE(nav.world().nearestOnMesh({p.x, top, p.y}, near)) << p.x << "," << p.y << " is floor";
  }
  for (const Vec2 p : c.off) {
    EXPECT_FALSE(nav.world().nearestOnMesh({p.x, top, p.y}, near)) << p.x << "," << p.y << " is no floor";
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, RingVariantMesh, testing::ValuesIn(kMeshCases), caseName);

}  // namespace
