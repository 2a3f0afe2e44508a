// Blob shadows: a character's shadow falls on the highest static top under its feet that can be
// stood on (not a rail, not a slope, inside a disc's round edge), fading and widening with height.
#include <gtest/gtest.h>

#include <optional>

#include "app/GroundShadows.h"
#include "content/CharacterTuning.h"

namespace bb {
namespace {

// Checks where GroundShadows puts a character's shadow, working from matrices alone with no engine
// or scene. placed() scales by full extents, then tilts about x, then moves to the centre, so a
// box 1 high centred at y = -0.5 has its top at 0. character() starts from the soles instead.
// Grounds are offered and the caster is added before resolve() writes out the shadows.
Mat4 placed(Vec3 at, Vec3 size, float tiltDegrees = 0.0f) {
  Mat4 m = glm::translate(Mat4(1.0f), at);
  m = m * glm::mat4_cast(glm::angleAxis(glm::radians(tiltDegrees), Vec3(1, 0, 0)));
  return glm::scale(m, size);
}

// A character standing with its soles at `feet` (world scale `scale`).
Mat4 character(Vec3 feet, float scale = 1.0f) {
  // The matrix is centred on the body, so the soles are raised by half the scaled height: at scale
  // 2 that is one whole kCharacterHeight.
  return glm::scale(glm::translate(Mat4(1.0f), feet + Vec3(0.0f, 0.5f * tuning::kCharacterHeight * scale, 0.0f)),
                    Vec3(scale));
}

std::optional<render::Shadow> shadowOf(const Mat4& ground, bool round, const Mat4& who) {
  // A fresh instance for each call, so no ground or caster carries over from the case before.
  GroundShadows s;
  s.offerGround(ground, round);
  s.addCaster(who);
  std::vector<render::Shadow> out;
  s.resolve(out);
  EXPECT_LE(out.size(), 1u);
  return out.empty() ? std::nullopt : std::optional(out[0]);
}

TEST(GroundShadows, FallOnlyOnTopsThatCanBeStoodOn) {
  const Mat4 floor = placed(Vec3(0, -0.5f, 0), Vec3(10, 1, 10));  // top at y = 0
  const Mat4 disc = placed(Vec3(0, -0.1f, 0), Vec3(4, 0.2f, 4));  // round, top at y = 0, radius 2
  // The disc rows differ by distance from the centre: (1.2, 1.2) is about 1.70 away and inside the
  // radius of 2, while (1.8, 1.8) is about 2.55 away, outside the circle though still within the 4
  // by 4 square around it.
  const struct {
    const char* what;
    Mat4 ground;
    bool round;
    Vec3 feet;
    bool shadow;
  } cases[] = {
      {"standing on a floor", floor, false, Vec3(1, 0, 2), true},
      {"jumping over it", floor, false, Vec3(1, 4, 2), true},
      {"past its edge", floor, false, Vec3(5.5f, 0, 0), false},
      {"under it", floor, false, Vec3(0, -2, 0), false},
      {"on a rail", placed(Vec3(0, -0.5f, 0), Vec3(0.5f, 1, 10)), false, Vec3(0, 0, 0), false},
      {"on a slope", placed(Vec3(0, -0.5f, 0), Vec3(10, 1, 10), 30.0f), false, Vec3(0, 1, 0), false},
      {"inside a disc", disc, true, Vec3(1.2f, 0, 1.2f), true},
      {"in a disc's square corner", disc, true, Vec3(1.8f, 0, 1.8f), false},
      {"too high above", floor, false, Vec3(0, 10.5f, 0), false},
  };
  for (const auto& c : cases) {
    const auto s = shadowOf(c.ground, c.round, character(c.feet));
    EXPECT_EQ(s.has_value(), c.shadow) << c.what;
    if (s && c.shadow) {
      // The height is that of the ground's top, not of the feet: the jumping case has its feet at
      // y = 4 and its shadow at 0.
      EXPECT_NEAR(s->position.y, 0.0f, 1e-4f) << c.what;
      EXPECT_NEAR(s->position.x, c.feet.x, 1e-4f) << c.what;
      EXPECT_NEAR(s->position.z, c.feet.z, 1e-4f) << c.what;
    }
  }
}

TEST(GroundShadows, TheHighestTopUnderTheFeetTakesIt) {
  GroundShadows s;
  // With the feet at 1.5, the tops at 0 and 1 qualify and 1 wins. It is offered neither first nor
  // last, so picking by order would fail.
  s.offerGround(placed(Vec3(0, -0.5f, 0), Vec3(10, 1, 10)), false);  // top 0
  s.offerGround(placed(Vec3(0, 0.5f, 0), Vec3(4, 1, 4)), false);     // top 1
  s.offerGround(placed(Vec3(0, 2.5f, 0), Vec3(4, 1, 4)), false);     // top 3: above the feet
  s.addCaster(character(Vec3(0, 1.5f, 0)));
  std::vector<render::Shadow> out;
  s.resolve(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].position.y, 1.0f, 1e-4f);
}

TEST(GroundShadows, HeightFadesAndWidensItAndABigCharacterCastsABigOne) {
  const Mat4 floor = placed(Vec3(0, -0.5f, 0), Vec3(10, 1, 10));
  const auto onGround = shadowOf(floor, false, character(Vec3(0.0f)));
  const auto above = shadowOf(floor, false, character(Vec3(0, 5, 0)));
  const auto big = shadowOf(floor, false, character(Vec3(0.0f), 2.0f));
  // All three must exist before they are dereferenced below.
  ASSERT_TRUE(onGround && above && big);
  EXPECT_LT(above->strength, onGround->strength);
  EXPECT_GT(above->radius, onGround->radius);
  EXPECT_NEAR(big->radius, 2.0f * onGround->radius, 1e-5f);
}

}  // namespace
}  // namespace bb
