// Ray casts and collider scale on real Bullet worlds.
#include "tests/platform/physics/PhysicsTestSupport.h"

namespace bb::phys::test {
namespace {

const glm::quat kIdentity(1, 0, 0, 0);

// --- scale ------------------------------------------------------------------------------------

struct RestCase {
  const char* name;
  ColliderDesc collider;
  glm::vec3 scale;
  float restY;  // centre height when resting on the floor
};

class ScaledRest : public PhysicsFixture, public ::testing::WithParamInterface<RestCase> {};

TEST_P(ScaledRest, RestsAtTheScaledHeight) {
  const RestCase& c = GetParam();
  floorBox();
  const ObjectId body = make(BodyKind::Dynamic, {0, c.restY + 0.05f, 0}, {c.collider}, 1, c.scale, true);
  step(150);
  EXPECT_NEAR(world.pose(body).position.y, c.restY, 0.02f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScaledRest,
    ::testing::Values(RestCase{"sphere", sphere(0.5f), {1, 1, 1}, 0.5f},
                      RestCase{"sphere_x2", sphere(0.5f), {2, 2, 2}, 1.0f},
                      RestCase{"sphere_largest_axis", sphere(0.5f), {1, 3, 1}, 1.5f},
                      RestCase{"box_tall", box({0.5f, 0.5f, 0.5f}), {1, 3, 1}, 1.5f},
                      RestCase{"capsule", capsule(0.25f, 1.0f), {1, 1, 1}, 0.5f},
                      RestCase{"capsule_tall", capsule(0.25f, 1.0f), {1, 2, 1}, 1.0f},
                      RestCase{"capsule_x2", capsule(0.25f, 1.0f), {2, 2, 2}, 1.0f},
                      RestCase{"offset_box_x2", at(box({0.5f, 0.5f, 0.5f}), {0, 1, 0}), {2, 2, 2}, -1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsFixture, RescalingAtRunTimeResizesTheShapeAndKeepsTheContact) {
  const ObjectId ground = floorBox();
  const ObjectId ball = make(BodyKind::Dynamic, {0, 0.5f, 0}, {sphere(0.5f)});
  step(150);  // asleep by now
  world.setScale(ball, glm::vec3(2.0f));
  EXPECT_EQ(world.scale(ball), glm::vec3(2.0f));
  step(100);
  EXPECT_NEAR(world.pose(ball).position.y, 1.0f, 0.02f);
  EXPECT_EQ(log.count(EventType::Begin, only(ball), only(ground)), 1) << "the contact carries on through a rescale";
  EXPECT_EQ(log.count(EventType::End, only(ball), only(ground)), 0);

  world.setScale(ball, glm::vec3(1.0f));
  step(100);
  EXPECT_NEAR(world.pose(ball).position.y, 0.5f, 0.02f) << "shrunk back, it settles lower";
}

TEST_F(PhysicsFixture, RaySeesTheScaledStaticCollider) {
  const ObjectId post = make(BodyKind::Static, {0, 0, 0}, {box({0.5f, 0.5f, 0.5f})}, 1, {1, 4, 1});
  auto hitY = [&] { return world.rayCast({0, 10, 0}, {0, -1, 0}, 20).value().point.y; };
  EXPECT_NEAR(hitY(), 2.0f, 1e-3f);
  world.setScale(post, {1, 1, 1});
  EXPECT_NEAR(hitY(), 0.5f, 1e-3f);
  // Offsets scale with the object: a box 1 above the origin at scale 3 sits 3 above it.
  const ObjectId raised = make(BodyKind::Static, {5, 0, 0}, {at(box({0.5f, 0.5f, 0.5f}), {0, 1, 0})}, 1, {3, 3, 3});
  const auto hit = world.rayCast({5, 10, 0}, {0, -1, 0}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, raised);
  EXPECT_NEAR(hit->point.y, 4.5f, 1e-3f);
}

// --- ray casts --------------------------------------------------------------------------------

class Rays : public PhysicsFixture {
 protected:
  void SetUp() override {
    // Three crates along +x, centred at x = 2, 5 and 8.
    for (int i = 0; i < 3; ++i) {
      crates[i] = make(BodyKind::Static, {2.0f + 3.0f * i, 0, 0}, {box({0.5f, 0.5f, 0.5f}, 10 + i)}, 1, glm::vec3(1),
                       false, 100 + i);
    }
  }
  ObjectId crates[3];
};

TEST_F(Rays, HitTheFirstColliderAlongTheirLengthAndMissPastIt) {
  const auto hit = world.rayCast({0, 0, 0}, {2, 0, 0}, 20);  // direction need not be unit
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, crates[0]);
  EXPECT_EQ(hit->collider, only(crates[0]));
  EXPECT_EQ(hit->colliderUser, 10u);
  EXPECT_EQ(hit->objectUser, 100u);
  EXPECT_EQ(hit->kind, BodyKind::Static);
  EXPECT_NEAR(hit->distance, 1.5f, 1e-3f);
  EXPECT_NEAR(hit->point.x, 1.5f, 1e-3f);
  EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);

  EXPECT_FALSE(world.rayCast({0, 0, 0}, {1, 0, 0}, 1.45f)) << "too short to reach the first crate";
  EXPECT_TRUE(world.rayCast({0, 0, 0}, {1, 0, 0}, 1.55f));
  EXPECT_FALSE(world.rayCast({0, 0, 0}, {-1, 0, 0}, 20)) << "nothing behind";
  EXPECT_FALSE(world.rayCast({0, 2, 0}, {1, 0, 0}, 20)) << "passes over the crates";
}

TEST_F(Rays, SkipTheColliderTheyStartIn) {
  const auto fromInside = world.rayCast({2, 0, 0}, {1, 0, 0}, 20);
  ASSERT_TRUE(fromInside);
  EXPECT_EQ(fromInside->object, crates[1]);
  EXPECT_NEAR(fromInside->distance, 2.5f, 1e-3f);

  // A character's own downward ray finds the floor, not its own capsule.
  const ObjectId ground = floorBox();
  const ObjectId hero = make(BodyKind::Dynamic, {-5, 1, 0}, {capsule(0.3f, 2.0f)}, 1, glm::vec3(1), true);
  const auto down = world.rayCast(world.pose(hero).position, {0, -1, 0}, 3);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->object, ground);
  EXPECT_NEAR(down->distance, 1.0f, 1e-3f);
  // From outside, the same capsule is hit.
  const auto atHero = world.rayCast({-5, 1, -3}, {0, 0, 1}, 5);
  ASSERT_TRUE(atHero);
  EXPECT_EQ(atHero->object, hero);
  EXPECT_NEAR(atHero->distance, 2.7f, 1e-3f);
}

TEST_F(Rays, NameTheCompoundChildTheyHit) {
  const ObjectId bell =
      make(BodyKind::Dynamic, {0, 5, 3}, {at(sphere(0.5f, 21), {-1, 0, 0}), at(sphere(0.5f, 22), {1, 0, 0})}, 1,
           glm::vec3(1), false, 200);
  for (float x : {-1.0f, 1.0f}) {
    const auto hit = world.rayCast({x, 10, 3}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, bell);
    EXPECT_EQ(hit->colliderUser, x < 0 ? 21u : 22u);
    EXPECT_EQ(hit->objectUser, 200u);
    EXPECT_NEAR(hit->point.y, 5.5f, 1e-3f);
  }
  EXPECT_FALSE(world.rayCast({0, 10, 3}, {0, -1, 0}, 10)) << "between the two spheres";
}

TEST_F(Rays, SkipTriggersOnlyWhenAsked) {
  const ObjectId zone = make(BodyKind::Static, {0.5f, 0, 0}, {box({0.2f, 1, 1}, 0, true)});
  EXPECT_EQ(world.rayCast({0, 0, 0}, {1, 0, 0}, 20)->object, zone);
  EXPECT_EQ(world.rayCast({0, 0, 0}, {1, 0, 0}, 20, {.skipTriggers = true})->object, crates[0]);
}

TEST_F(Rays, IgnoreDisabledAndRemovedObjects) {
  world.setEnabled(crates[0], false);
  EXPECT_EQ(world.rayCast({0, 0, 0}, {1, 0, 0}, 20)->object, crates[1]);
  world.remove(crates[1]);
  EXPECT_EQ(world.rayCast({0, 0, 0}, {1, 0, 0}, 20)->object, crates[2]);
  world.setEnabled(crates[0], true);
  EXPECT_EQ(world.rayCast({0, 0, 0}, {1, 0, 0}, 20)->object, crates[0]);
}

TEST_F(Rays, SeeObjectsWhereTheyWereJustMoved) {
  const ObjectId ball = make(BodyKind::Dynamic, {0, 20, 0}, {sphere(0.5f)});
  const ObjectId kin = make(BodyKind::Kinematic, {0, 30, 0}, {sphere(0.5f)});
  step(3);
  for (ObjectId o : {crates[0], ball, kin}) {
    world.setPose(o, {0, -20, 0}, kIdentity);
    const auto hit = world.rayCast({0, -10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, o);
    EXPECT_NEAR(hit->point.y, -19.5f, 1e-3f);
    world.setPose(o, {50, 50, 50}, kIdentity);
  }
  // And a body the step moved: shoot across where it is now.
  world.teleport(ball, {0, 20, 0}, kIdentity);
  world.setLinearVelocity(ball, {0, -30, 0});
  step(10);
  const glm::vec3 p = world.pose(ball).position;
  const auto across = world.rayCast(p + glm::vec3(-5, 0, 0), {1, 0, 0}, 10);
  ASSERT_TRUE(across);
  EXPECT_EQ(across->object, ball);
}

// Every ray after a step, a move, a wake-up or a new body must find the closest ball where it is
// now, against a direct test of every ball: balls flung fast or moved after the step leave their
// broadphase boxes behind, resting ones sleep and are woken, new ones join between steps, and the
// broadphase walk stops early once it has a hit.
TEST_F(Rays, FindTheClosestBallOfAMovingCrowd) {
  floorBox();
  std::vector<ObjectId> balls;
  uint32_t seed = 7;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1 << 24) * 2.0f - 1.0f;
  };
  auto addBall = [&] {
    balls.push_back(
        make(BodyKind::Dynamic, {6.0f * next(), 0.5f + 3.0f * (next() + 1.0f), 6.0f * next()}, {sphere(0.5f)}));
  };
  for (int i = 0; i < 120; ++i) {
    addBall();
  }
  // The closest ball along the ray by direct test, or none; balls that hold the origin are skipped.
  auto closest = [&](glm::vec3 o, glm::vec3 d, float length) -> std::optional<std::pair<ObjectId, float>> {
    std::optional<std::pair<ObjectId, float>> best;
    for (ObjectId b : balls) {
      const glm::vec3 c = world.pose(b).position;
      const glm::vec3 m = o - c;
      const float q = glm::dot(m, m) - 0.25f, h = glm::dot(m, d);
      const float disc = h * h - q;
      if (q <= 0.0f || h >= 0.0f || disc < 0.0f) {
        continue;
      }
      const float t = -h - std::sqrt(disc);
      if (t <= length && (!best || t < best->second)) {
        best = {b, t};
      }
    }
    return best;
  };
  int hits = 0, checked = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    if (round % 10 == 3) {
      for (size_t i = 0; i < balls.size(); i += 3) {
        world.setLinearVelocity(balls[i], {40.0f * next(), 25.0f * (next() + 1.0f), 40.0f * next()});
      }
    }
    if (round % 10 == 6) {
      addBall();
      world.setPose(balls[round % balls.size()], {6.0f * next(), 1.0f, 6.0f * next()}, kIdentity);
    }
    step(round < 30 ? 1 : 4);      // later rounds let the crowd settle and sleep
    for (int k = 0; k < 6; ++k) {  // moved after the step, awake or asleep
      const ObjectId b = balls[(round * 7 + k * 13) % balls.size()];
      world.setPose(b, world.pose(b).position + glm::vec3(3.0f * next(), 0.0f, 3.0f * next()), kIdentity);
    }
    for (int r = 0; r < 40; ++r) {
      const glm::vec3 o(8.0f * next(), 0.2f + 3.0f * (next() + 1.0f), 8.0f * next());
      const glm::vec3 d = glm::normalize(glm::vec3(next(), 0.3f * next(), next()) + glm::vec3(1e-3f));
      const auto want = closest(o, d, 12.0f);
      const auto got = world.rayCast(o, d, 12.0f, {});
      ++checked;
      if (!want) {
        EXPECT_TRUE(!got || std::find(balls.begin(), balls.end(), got->object) == balls.end());
        continue;
      }
      ASSERT_TRUE(got);
      ++hits;
      // A ball the floor shades is hit on the floor first; otherwise the very ball.
      if (got->object != want->first) {
        EXPECT_LT(got->distance, want->second + 1e-3f);
        EXPECT_TRUE(std::find(balls.begin(), balls.end(), got->object) == balls.end() ||
                    std::abs(got->distance - want->second) < 1e-3f);
      } else {
        EXPECT_NEAR(got->distance, want->second, 1e-3f);
      }
    }
  }
  EXPECT_GT(hits, checked / 10) << "too few rays met a ball to test anything";
}

TEST_F(Rays, ReturnNothingForADegenerateRay) {
  EXPECT_FALSE(world.rayCast({0, 0, 0}, {0, 0, 0}, 20));
  EXPECT_FALSE(world.rayCast({0, 0, 0}, {1, 0, 0}, 0));
  EXPECT_FALSE(world.rayCast({0, 0, 0}, {1, 0, 0}, -5));
}

// --- bad data ---------------------------------------------------------------------------------

// Bare spheres, boxes and capsules are hit by exact tests of the world's own; the same shape with
// an offset becomes a compound that Bullet's convex cast hits. Over many rays the exact hit must lie
// on the surface with the ray still outside just before it, and agree with Bullet's cast (which is
// a few millimetres early on round shapes and rounds box edges by its margin).
struct ShapeCase {
  const char* name;
  ColliderDesc shape;
  glm::vec3 scale;
};

// Signed distance from the scaled shape's surface, in the shape's frame.
float surfaceDistance(const ShapeCase& c, glm::vec3 p) {
  const glm::vec3 s = c.scale;
  switch (c.shape.shape) {
    case Shape::Sphere:
      return glm::length(p) - c.shape.radius * std::max({s.x, s.y, s.z});
    case Shape::Capsule: {
      const float r = c.shape.radius * std::max(s.x, s.z);
      const float half = std::max(0.0f, 0.5f * c.shape.height * s.y - r);
      return glm::length(p - glm::vec3(0, std::clamp(p.y, -half, half), 0)) - r;
    }
    case Shape::Box: {
      const glm::vec3 q = glm::abs(p) - c.shape.halfExtents * s;
      return glm::length(glm::max(q, glm::vec3(0.0f))) + std::min(std::max({q.x, q.y, q.z}), 0.0f);
    }
  }
  return 0.0f;
}

class ExactRays : public PhysicsFixture, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ExactRays, HitTheSurfaceFirstAndAgreeWithBulletsCast) {
  const ShapeCase& c = GetParam();
  const glm::quat turn = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, -0.5f)));
  const glm::vec3 bareAt(0, 0, 0), compoundAt(50, 0, 0), offset(0.0f, 0.25f, 0.0f);
  const ObjectId bare = make(BodyKind::Static, bareAt, {c.shape}, 1, c.scale);
  world.setPose(bare, bareAt, turn);  // turned after creation: the exact test follows the pose
  // The compound's origin is moved back by its child's offset, so the two shapes coincide.
  ObjectDesc d;
  d.position = compoundAt - turn * (offset * c.scale);
  d.rotation = turn;
  d.scale = c.scale;
  const ColliderDesc child = at(c.shape, offset);
  d.colliders = {&child, 1};
  world.create(d);

  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1 << 24) * 2.0f - 1.0f;
  };
  int hits = 0, fromInside = 0;
  for (int k = 0; k < 2000; ++k) {
    SCOPED_TRACE(k);
    const glm::vec3 origin = glm::vec3(next(), next(), next()) * 2.5f;
    const glm::vec3 dir = glm::vec3(next(), next(), next()) * 0.6f - origin;
    const glm::vec3 unit = glm::normalize(dir);
    const auto exact = world.rayCast(bareAt + origin, dir, 6.0f);
    const auto cast = world.rayCast(compoundAt + origin, dir, 6.0f);
    const glm::vec3 local = glm::inverse(turn) * origin;
    if (surfaceDistance(c, local) < 0.0f) {
      ++fromInside;
      EXPECT_FALSE(exact) << "no hit from inside";
      EXPECT_FALSE(cast) << "no hit from inside a compound either";
      continue;
    }
    if (!exact) {
      // Missed: the ray stays outside all along (checked every centimetre).
      for (float t = 0.0f; t <= 6.0f; t += 0.01f) {
        ASSERT_GT(surfaceDistance(c, glm::inverse(turn) * (origin + unit * t)), -1e-3f) << "missed a hit at " << t;
      }
      EXPECT_TRUE(!cast || cast->distance > 0.0f);
      continue;
    }
    ++hits;
    const glm::vec3 hitLocal = glm::inverse(turn) * (exact->point - bareAt);
    EXPECT_NEAR(surfaceDistance(c, hitLocal), 0.0f, 1e-4f) << "on the surface";
    EXPECT_GT(surfaceDistance(c, glm::inverse(turn) * (origin + unit * (exact->distance - 1e-3f))), 0.0f)
        << "and the first point of it along the ray";
    EXPECT_LT(glm::dot(exact->normal, unit), 0.0f) << "the normal faces the ray's origin";
    EXPECT_NEAR(glm::length(exact->normal), 1.0f, 1e-4f);
    // Bullet agrees, up to its own looseness; a grazing ray may fall either way, and Bullet's boxes
    // are rounded along their edges by its collision margin (4 cm).
    if (std::abs(glm::dot(exact->normal, unit)) < 0.1f) {
      continue;
    }
    if (c.shape.shape == Shape::Box) {
      const glm::vec3 q = c.shape.halfExtents * c.scale - glm::abs(hitLocal);
      if ((q.x < 0.1f) + (q.y < 0.1f) + (q.z < 0.1f) > 1) {
        continue;
      }
    }
    ASSERT_TRUE(cast);
    EXPECT_NEAR(exact->distance, cast->distance, 0.01f);
  }
  EXPECT_GT(hits, 500) << "most rays must reach the shape";
  EXPECT_GT(fromInside, 3) << "and some start inside it";
}

INSTANTIATE_TEST_SUITE_P(Table, ExactRays,
                         ::testing::Values(ShapeCase{"sphere", sphere(0.6f), {1, 1, 1}},
                                           ShapeCase{"sphere_scaled", sphere(0.4f), {1.5f, 1.5f, 1.5f}},
                                           ShapeCase{"box", box({0.4f, 0.7f, 0.3f}), {1, 1, 1}},
                                           ShapeCase{"box_scaled", box({0.4f, 0.4f, 0.4f}), {2, 1, 1.5f}},
                                           ShapeCase{"capsule", capsule(0.35f, 1.8f), {1, 1, 1}},
                                           ShapeCase{"capsule_scaled", capsule(0.3f, 1.2f), {1.5f, 2, 1.5f}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
  const char* name;
  ColliderDesc collider;
  float mass;
  float hitY;  // where a ray from above meets the replacement shape
};

class BadData : public PhysicsFixture, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadData, IsReportedAndReplacedByADefault) {
  const BadCase& c = GetParam();
  const ObjectId o = make(BodyKind::Kinematic, {0, 0, 0}, {c.collider}, c.mass);
  EXPECT_FALSE(warnings.empty()) << c.name;
  const auto hit = world.rayCast({0, 10, 0}, {0, -1, 0}, 20);
  ASSERT_TRUE(hit) << c.name;
  EXPECT_EQ(hit->object, o);
  EXPECT_NEAR(hit->point.y, c.hitY, 1e-3f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, BadData,
                         ::testing::Values(BadCase{"negative_radius", sphere(-1.0f), 1.0f, 0.5f},
                                           BadCase{"nan_half_extent", box({0.3f, NAN, 0.3f}), 1.0f, 0.5f},
                                           BadCase{"zero_capsule_height_uses_a_ball", capsule(0.4f, 0.0f), 1.0f, 0.4f},
                                           BadCase{"zero_mass", sphere(0.5f), 0.0f, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bb::phys::test
