// Navigation tests. Agents are driven the way the engine drives them: each frame every body's
// position is synced in, the crowd updates once, and steering bodies move by their agent's velocity
// (horizontally; nothing else moves them unless a test does, as physics would).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "platform/nav/NavWorld.h"

namespace bb::nav {
namespace {

// Test durations become whole frames of this length, so 0.5 s is 30 frames and a body at 8 units/s
// moves about 0.13 a frame.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The ring floor: 14 x 14, top at y = 0. With the default agent radius the mesh ends 0.3 inside it.
WalkableBox ringFloor() { return {glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(7.0f, 0.5f, 7.0f)}; }

// Height is left out because a body's synced point may sit above its feet while its goal lies on
// the floor: in the centred_body walk, y 0.5 is compared with y 0 and must still count as arrived.
float flatDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
float flatSpeed(glm::vec3 v) { return glm::length(glm::vec2(v.x, v.z)); }

// Plays the part of a physics body. `pos` is the truth the test owns: it is synced into the world
// each frame, and a test may overwrite it between frames to drop, throw or respawn the body.
struct Body {
  AgentId agent;
  glm::vec3 pos;
};

// Gives each test a world with the ring already built, the bodies it spawns, and the lines the
// world reported. Tests set positions and destinations, then let run() or frame() carry velocities
// back into the bodies.
class RingNav : public ::testing::Test {
 protected:
  RingNav() : nav(settings()) {}

  WorldSettings settings() {
    WorldSettings s;
    // The callback captures the fixture and may be called for as long as `nav` lives. `reports` is
    // therefore declared before `nav`, so that it is constructed first and destroyed last.
    s.report = [this](std::string_view m) { reports.emplace_back(m); };
    return s;
  }

  // A fatal failure in SetUp keeps the test body from running, so tests may take the mesh for
  // granted.
  void SetUp() override { ASSERT_TRUE(buildRing().ok); }

  // The span points at a local, so it is valid only until this function returns.
  BuildResult buildRing() {
    const WalkableBox floor = ringFloor();
    return nav.build(std::span(&floor, 1));
  }

  // Adds the agent and its body at the same point. The returned reference survives later spawns,
  // because push_back on a deque does not move the elements already in it; a vector could leave it
  // dangling.
  Body& spawn(glm::vec3 pos, AgentParams params = {}) {
    bodies.push_back({nav.addAgent(pos, params), pos});
    return bodies.back();
  }

  // One frame as the engine runs it.
  void frame() {
    // Positions go in for the whole crowd before the single update, so avoidance works from where
    // the bodies stand in the same frame. Syncing and updating one at a time would mix old and new
    // positions.
    for (Body& b : bodies) {
      nav.syncPosition(b.agent, b.pos);
    }
    nav.update(kDt);
    for (Body& b : bodies) {
      // A disabled or off-mesh agent leaves its body exactly where it was. Tests rely on this when
      // they compare such positions with == rather than a tolerance.
      if (nav.state(b.agent) != AgentState::Steering) {
        continue;
      }
      const glm::vec3 v = nav.velocity(b.agent);
      // Only x and z are moved. Height belongs to the test, which lets a falling body drop under
      // its own gravity without the crowd interfering.
      b.pos.x += v.x * kDt;
      b.pos.z += v.z * kDt;
    }
  }

  // Runs the frames nearest to `seconds` and calls `each` after each one, when bodies have already
  // moved by that frame's velocity. Rounding matters: 0.3 s divided by kDt should be 18 but may
  // come out just below it in float, and truncation would then lose a frame.
  void run(float seconds, const std::function<void()>& each = {}) {
    const int frames = static_cast<int>(std::lround(seconds / kDt));
    for (int i = 0; i < frames; ++i) {
      frame();
      if (each) {
        each();
      }
    }
  }

  std::vector<std::string> reports;
  NavWorld nav;
  std::deque<Body> bodies;  // stable addresses for the references tests hold
};

// ---- the mesh

TEST_F(RingNav, MeshCoversTheFloorInsetByTheAgentRadius) {
  // The second argument is the reach of the search along each axis. This one is narrow sideways,
  // so a hit means there is mesh at the point itself, but tall enough to forgive small height
  // differences.
  const glm::vec3 probe(0.1f, 1.0f, 0.1f);
  const auto centre = nav.nearestOnMesh(glm::vec3(0.0f), probe);
  ASSERT_TRUE(centre.has_value());
  EXPECT_NEAR(centre->y, 0.0f, 0.1f);

  // Reaching out past the edge lands on the mesh's border, one agent radius inside the floor.
  const auto edge = nav.nearestOnMesh(glm::vec3(7.5f, 0.0f, 0.0f), glm::vec3(2.0f));
  ASSERT_TRUE(edge.has_value());
  // The floor ends at x = 7 and the agent radius takes 0.3 off it, hence 6.7. The tolerance leaves
  // room for the grid the mesh is built on.
  EXPECT_NEAR(edge->x, 6.7f, 0.15f);

  // The first point lies 2.3 outside the border and the second 3 above the floor, both beyond the
  // probe's reach of 0.1 sideways and 1 upwards. An empty result, not a far-off nearest point, is
  // the rule.
  EXPECT_FALSE(nav.nearestOnMesh(glm::vec3(0.0f, 0.0f, 9.0f), probe).has_value());
  EXPECT_FALSE(nav.nearestOnMesh(glm::vec3(0.0f, 3.0f, 0.0f), probe).has_value());
}

struct ShapeCase {
  // Also becomes part of the test's name through the lambda at the instantiation, so it must be
  // unique within the table and hold only letters, digits and underscores.
  const char* name;
  // GoogleTest finds this by argument-dependent lookup and prints the case by name; without it, a
  // failure would show the raw bytes of the struct.
  friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
  std::vector<WalkableBox> boxes;
  glm::vec3 probe;
  bool walkable;
  float height;  // of the mesh at the probe, when walkable
};

class NavShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(NavShapes, ProbeIsOnTheMeshWhereTheBoxesAllowIt) {
  const ShapeCase& c = GetParam();
  NavWorld nav;
  const BuildResult r = nav.build(c.boxes);
  ASSERT_TRUE(r.ok) << r.message;
  // The reach is kept small on purpose. With 0.05 sideways, a point just off the mesh is not
  // answered by a neighbouring polygon, and with 0.3 upwards the probe under the block at y = 0
  // cannot find the block's top at y = 2.
  const auto hit = nav.nearestOnMesh(c.probe, glm::vec3(0.05f, 0.3f, 0.05f));
  ASSERT_EQ(hit.has_value(), c.walkable);
  if (hit) {
    EXPECT_NEAR(hit->y, c.height, 0.1f);
  }
}

// The diamond cases tell a turned box from an unturned one. At (6, 0) the unturned box has already
// ended at 5, but the diamond reaches 7.07. At (4.5, 4.5) the unturned box would still have mesh,
// but |x| + |z| = 9 is well outside the diamond.
const glm::quat kYaw45 = glm::angleAxis(glm::radians(45.0f), glm::vec3(0.0f, 1.0f, 0.0f));
// Swaps the y and z extents: half extents of (2, 1, 5) stand as (2, 5, 1), which puts the top at y
// = 5.
const glm::quat kPitch90 = glm::angleAxis(glm::radians(90.0f), glm::vec3(1.0f, 0.0f, 0.0f));
const glm::quat kCornerUp =
    glm::angleAxis(std::acos(1.0f / std::sqrt(3.0f)), glm::normalize(glm::vec3(-1.0f, 0.0f, 1.0f)));

// The block spans y 0 to 2 and x -2 to 2, resting on the ring. Its three cases probe the top, the
// covered floor beneath, and x = 4, which is clear of the block even after the agent radius is
// taken off.
INSTANTIATE_TEST_SUITE_P(Boxes, NavShapes,
                         ::testing::Values(
                             // A 10 x 10 box turned 45 degrees is a diamond reaching 7.07 along the axes.
                             ShapeCase{"diamond_tip",
                                       {{glm::vec3(0, -0.5f, 0), glm::vec3(5, 0.5f, 5), kYaw45}},
                                       glm::vec3(6.0f, 0.0f, 0.0f),
                                       true,
                                       0.0f},
                             ShapeCase{"diamond_cut_corner",
                                       {{glm::vec3(0, -0.5f, 0), glm::vec3(5, 0.5f, 5), kYaw45}},
                                       glm::vec3(4.5f, 0.0f, 4.5f),
                                       false,
                                       0.0f},
                             // Pitched 90 degrees, a flat slab's long side stands up: its top is 4 x 2, at y = 5.
                             ShapeCase{"pitched_slab",
                                       {{glm::vec3(0, 0, 0), glm::vec3(2.0f, 1.0f, 5.0f), kPitch90}},
                                       glm::vec3(0.0f, 5.0f, 0.0f),
                                       true,
                                       5.0f},
                             // A block on the floor: walkable on top, and the floor under it is gone.
                             ShapeCase{"block_top",
                                       {ringFloor(), {glm::vec3(0, 1, 0), glm::vec3(2, 1, 2)}},
                                       glm::vec3(0.0f, 2.0f, 0.0f),
                                       true,
                                       2.0f},
                             ShapeCase{"under_block",
                                       {ringFloor(), {glm::vec3(0, 1, 0), glm::vec3(2, 1, 2)}},
                                       glm::vec3(0.0f, 0.0f, 0.0f),
                                       false,
                                       0.0f},
                             ShapeCase{"beside_block",
                                       {ringFloor(), {glm::vec3(0, 1, 0), glm::vec3(2, 1, 2)}},
                                       glm::vec3(4.0f, 0.0f, 0.0f),
                                       true,
                                       0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadBuild {
  const char* name;
  friend void PrintTo(const BadBuild& c, std::ostream* os) { *os << c.name; }
  std::vector<WalkableBox> boxes;
  BuildSettings settings;
  // Must match the stage word exactly, as the test looks for "failed at <stage>: " in the message.
  const char* stage;  // the build stage the message names
};

class NavBadBuild : public ::testing::TestWithParam<BadBuild> {};

// A working world comes first, with an agent already on its way, because the rule under test is
// that a failed build replaces nothing: not the mesh, not the agent's place on it, not its
// destination.
TEST_P(NavBadBuild, FailsNamingTheStageAndKeepsTheMeshItHad) {
  NavWorld nav;
  const WalkableBox floor = ringFloor();
  ASSERT_TRUE(nav.build(std::span(&floor, 1)).ok);
  const AgentId a = nav.addAgent(glm::vec3(-3.0f, 0.0f, 0.0f));
  ASSERT_TRUE(nav.setDestination(a, glm::vec3(3.0f, 0.0f, 0.0f)));

  const BuildResult r = nav.build(GetParam().boxes, GetParam().settings);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find(std::string("failed at ") + GetParam().stage + ": "), std::string::npos) << r.message;
  // The result describes the attempt, not the world, so it counts no polygons although the old
  // mesh is still in use.
  EXPECT_EQ(r.polygons, 0);

  EXPECT_TRUE(nav.nearestOnMesh(glm::vec3(0.0f), glm::vec3(0.1f, 1.0f, 0.1f)).has_value());
  nav.update(kDt);
  EXPECT_EQ(nav.state(a), AgentState::Steering);
  // The agent stands at x = -3 with its goal at x = 3, so a positive x velocity shows that it
  // still follows the path given before the failed build.
  EXPECT_GT(nav.velocity(a).x, 0.0f);
}

BuildSettings zeroCells() {
  BuildSettings s;
  s.cellSize = 0.0f;
  return s;
}

// Each input is meant to fail for one reason. The small box is 0.4 wide where a radius of 0.3 on
// both sides needs more than 0.6; the tilted cube is 6 wide, so only its slope can rule it out;
// the zero cell size comes with a good floor.
INSTANTIATE_TEST_SUITE_P(
    Inputs, NavBadBuild,
    ::testing::Values(BadBuild{"no_boxes", {}, {}, "boxes"},
                      BadBuild{"non_finite", {{glm::vec3(kNaN, 0, 0), glm::vec3(7, 0.5f, 7)}}, {}, "boxes"},
                      BadBuild{"flat_in_x", {{glm::vec3(0), glm::vec3(0, 0.5f, 7)}}, {}, "boxes"},
                      // Narrower than the agent: erosion leaves nothing.
                      BadBuild{"too_small", {{glm::vec3(0), glm::vec3(0.2f, 0.5f, 0.2f)}}, {}, "polygons"},
                      // Stood on a corner, every face of a cube slopes 54.7 degrees.
                      BadBuild{"cube_on_its_corner", {{glm::vec3(0), glm::vec3(3.0f), kCornerUp}}, {}, "polygons"},
                      BadBuild{"zero_cell_size", {ringFloor()}, zeroCells(), "settings"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NavBuild, SceneTooLargeForTheGridIsBuiltWithCoarserCells) {
  NavWorld nav;
  const WalkableBox huge{glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(200.0f, 0.5f, 200.0f)};
  BuildSettings s;
  // The floor is 400 x 400, so at most 100 x 100 cells forces each to be at least 4 wide. The
  // build must widen its cells rather than fail.
  s.maxGridCells = 100 * 100;
  const BuildResult r = nav.build(std::span(&huge, 1), s);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_GT(r.cellSize, 4.0f);
  // The build succeeds and still carries a message, so callers cannot take a non-empty message for
  // a failure; `ok` decides.
  EXPECT_NE(r.message.find("cell size"), std::string::npos) << r.message;
  // Probes far from the centre, since a grid cut off at the limit instead of coarsened could still
  // have mesh in the middle.
  EXPECT_TRUE(nav.nearestOnMesh(glm::vec3(150.0f, 0.0f, -150.0f), glm::vec3(1.0f)).has_value());
}

// Known digests of the built tile data: any change to the build that moves a vertex, a polygon or a
// detail triangle shows here. Change them only with a deliberate change to the mesh.
struct DigestCase {
  const char* name;
  friend void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.name; }
  std::vector<WalkableBox> boxes;
  BuildSettings settings;
  uint64_t digest;
};

class NavDigest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(NavDigest, BuildMakesTheKnownMeshEveryTime) {
  const DigestCase& c = GetParam();
  NavWorld nav;
  ASSERT_TRUE(nav.build(c.boxes, c.settings).ok);
  // A mismatch prints the digest in hex, the form used in the table below.
  EXPECT_EQ(nav.meshDigest(), c.digest) << std::hex << nav.meshDigest();
  // Within one process this build may be answered from kept tiles instead of being made anew, and
  // the digest must be the same either way. The empty box list that follows fails and must leave
  // it unchanged too.
  ASSERT_TRUE(nav.build(c.boxes, c.settings).ok);
  EXPECT_EQ(nav.meshDigest(), c.digest) << "a second build differs";
  EXPECT_FALSE(nav.build({}, c.settings).ok);
  EXPECT_EQ(nav.meshDigest(), c.digest) << "a failed build changed the mesh";
}

BuildSettings coarseGrid() {
  BuildSettings s;
  s.maxGridCells = 100 * 100;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, NavDigest,
    ::testing::Values(
        DigestCase{"ring", {ringFloor()}, {}, 0x6679d6b8c0f73a92ull},
        DigestCase{"diamond", {{glm::vec3(0, -0.5f, 0), glm::vec3(5, 0.5f, 5), kYaw45}}, {}, 0xbef729a7d9aedffull},
        DigestCase{"pitched_slab", {{glm::vec3(0), glm::vec3(2.0f, 1.0f, 5.0f), kPitch90}}, {}, 0x465a00d7e463cfb2ull},
        DigestCase{"block_on_ring", {ringFloor(), {glm::vec3(0, 1, 0), glm::vec3(2, 1, 2)}}, {}, 0xc3b8ad877603be8eull},
        DigestCase{"coarse_cells",
                   {{glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(200.0f, 0.5f, 200.0f)}},
                   coarseGrid(),
                   0xfb305476d3a5f118ull}),
    [](const auto& info) { return std::string(info.param.name); });

// A level loads the same ring again and again: the second build of one input reuses the first's
// mesh, and no other input may be answered with it.
TEST(NavBuild, AKeptMeshServesOnlyTheVerySameInput) {
  // Kept meshes are shared by the whole process, so these uneven numbers keep the input distinct
  // from those of the other tests.
  const std::vector<WalkableBox> base{{glm::vec3(0.37f, -0.5f, 0.21f), glm::vec3(4.1f, 0.5f, 3.3f)}};
  // Two worlds show that reuse is not tied to one NavWorld. Only the second build is checked for
  // it: when tests are repeated in one process, the first may be served from a kept mesh as well.
  NavWorld first, again;
  const BuildResult r1 = first.build(base);
  const BuildResult r2 = again.build(base);
  ASSERT_TRUE(r1.ok && r2.ok) << r1.message << r2.message;
  EXPECT_TRUE(r2.reused);
  EXPECT_EQ(again.meshDigest(), first.meshDigest());
  EXPECT_EQ(r2.polygons, r1.polygons);
  EXPECT_EQ(r2.cellSize, r1.cellSize);
  EXPECT_TRUE(again.nearestOnMesh(glm::vec3(3.0f, 0.0f, 2.0f), glm::vec3(0.5f)).has_value());

  // Each variant below changes one thing in the base input: the centre, the rotation, the number
  // of boxes, the agent radius or the cell size. Leaving any of these out of the comparison of
  // inputs would hand back the wrong mesh.
  BuildSettings wider;
  wider.agentRadius = 0.6f;
  BuildSettings finer;
  finer.cellSize = 0.08f;
  std::vector<WalkableBox> moved = base, turned = base, twoBoxes = base;
  moved[0].center.x += 1.0f;
  turned[0].rotation = glm::angleAxis(0.3f, glm::vec3(0.0f, 1.0f, 0.0f));
  // The added cube spans y 0 to 2, so it stands on the base box, whose top is at y = 0, and must
  // change the mesh.
  twoBoxes.push_back({glm::vec3(0.37f, 1.0f, 0.21f), glm::vec3(1.0f)});
  const struct {
    const char* name;
    std::vector<WalkableBox> boxes;
    BuildSettings settings;
  } others[] = {{"moved", moved, {}},
                {"turned", turned, {}},
                {"two_boxes", twoBoxes, {}},
                {"wider_agent", base, wider},
                {"finer_cells", base, finer}};
  for (const auto& o : others) {
    NavWorld nav;
    ASSERT_TRUE(nav.build(o.boxes, o.settings).ok) << o.name;
    EXPECT_NE(nav.meshDigest(), first.meshDigest()) << o.name << " got the kept mesh of another input";
  }
}

// The page ships its rings' meshes: kept tiles written out and kept again in a process that has
// lost them serve the same input with the same mesh, unbuilt; a file that is not such a file keeps
// nothing and says so.
TEST(NavBuild, KeptTilesWrittenOutServeAgainAfterTheyWereLost) {
  const std::vector<WalkableBox> ring{{glm::vec3(-0.61f, -0.5f, 0.44f), glm::vec3(3.7f, 0.5f, 2.9f)}};
  NavWorld built;
  ASSERT_TRUE(built.build(ring).ok);
  // Has to be taken while the ring is still kept, before the first pushOut() drops it.
  const std::vector<unsigned char> file = keptTiles();
  // Eight other inputs push it out of the process's kept tiles.
  auto pushOut = [] {
    for (int k = 1; k <= 8; ++k) {
      NavWorld other;
      const std::vector<WalkableBox> boxes{{glm::vec3(0.1f * float(k), -0.5f, 0.0f), glm::vec3(2.0f, 0.5f, 2.0f)}};
      // A failed ASSERT in a lambda leaves only the lambda, so the test would go on after it.
      ASSERT_TRUE(other.build(boxes).ok);
    }
  };
  pushOut();
  NavWorld lost;
  // This build proves that the ring was lost, but it also keeps the ring again. That is why
  // pushOut() must follow it here and again after `stillLost`; otherwise a later reuse could come
  // from memory rather than from the file.
  EXPECT_FALSE(lost.build(ring).reused) << "still kept: the test proves nothing";
  pushOut();

  // Three of the bad files differ from the good one by a single byte: the first flipped, the last
  // removed, or one added. A reader that kept tiles as it went, before checking the whole, would
  // be caught by the `stillLost` build.
  std::vector<unsigned char> wrongMagic = file, cut = file, longer = file;
  wrongMagic[0] ^= 1;
  cut.pop_back();
  longer.push_back(0);
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
  } bad[] = {{"empty", {}}, {"wrong magic", wrongMagic}, {"cut short", cut}, {"running on", longer}};
  for (const auto& b : bad) {
    std::string error;
    EXPECT_FALSE(keepTiles(b.bytes, error)) << b.what;
    EXPECT_FALSE(error.empty()) << b.what;
  }
  NavWorld stillLost;
  EXPECT_FALSE(stillLost.build(ring).reused) << "a bad file kept something";

  pushOut();
  std::string error;
  ASSERT_TRUE(keepTiles(file, error)) << error;
  NavWorld again;
  const BuildResult r = again.build(ring);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(r.reused);
  EXPECT_EQ(again.meshDigest(), built.meshDigest());
  // Equal digests compare the data; this query shows that the restored mesh can also be searched.
  // The point lies well inside the box, which reaches x = 3.09 and z = 3.34.
  EXPECT_TRUE(again.nearestOnMesh(glm::vec3(2.0f, 0.0f, 1.0f), glm::vec3(0.5f)).has_value());
}

// ---- walking

struct WalkCase {
  const char* name;
  friend void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }
  float speed;
  float baseOffset;  // the synced point sits this far above the feet
};

// RingNav already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class RingWalk : public RingNav, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(RingWalk, ReachesTheDestinationAtItsSpeedAndStops) {
  const WalkCase& c = GetParam();
  AgentParams p;
  p.maxSpeed = c.speed;
  p.baseOffset = c.baseOffset;
  // The start is raised by the offset because the synced point is the body's, not its feet; the
  // goal is a point on the floor.
  const glm::vec3 from(-5.0f, c.baseOffset, -5.0f), to(5.0f, 0.0f, 4.0f);
  Body& b = spawn(from, p);
  ASSERT_EQ(nav.state(b.agent), AgentState::Steering);
  ASSERT_TRUE(nav.setDestination(b.agent, to));

  float top = 0.0f, travelled = 0.0f;
  glm::vec3 last = b.pos;
  // Allows the straight-line time plus 2 s to speed up, slow down and settle. The distance is
  // about 13.5, so a speed of 8 gets about 3.7 s and a speed of 2 about 8.7 s.
  run(flatDistance(from, to) / c.speed + 2.0f, [&] {
    top = std::max(top, flatSpeed(nav.velocity(b.agent)));
    travelled += flatDistance(last, b.pos);
    last = b.pos;
  });

  EXPECT_LT(flatDistance(b.pos, to), 0.25f);
  EXPECT_LT(flatSpeed(nav.velocity(b.agent)), 0.2f);
  // The two bounds work together: the agent may not exceed its limit by more than 1%, and must
  // have come within 5% of it, so an agent that merely creeps to the goal fails.
  EXPECT_LE(top, c.speed * 1.01f);
  EXPECT_GE(top, c.speed * 0.95f);
  EXPECT_LT(travelled, flatDistance(from, to) * 1.05f) << "an open floor needs no detour";
  EXPECT_NEAR(nav.position(b.agent).y, c.baseOffset, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, RingWalk,
                         ::testing::Values(WalkCase{"fighter", 8.0f, 0.0f}, WalkCase{"slow", 2.0f, 0.0f},
                                           WalkCase{"centred_body", 8.0f, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RingNav, SpeedChangesTakeEffectWhileWalking) {
  Body& b = spawn(glm::vec3(-6.0f, 0.0f, 0.0f));
  // The 12 units leave room for both halves: at most 4 at full speed and then about 2, so the
  // agent is never near enough to the goal to slow down for it.
  nav.setDestination(b.agent, glm::vec3(6.0f, 0.0f, 0.0f));
  run(0.5f);
  EXPECT_NEAR(flatSpeed(nav.velocity(b.agent)), 8.0f, 0.1f);
  nav.setMaxSpeed(b.agent, 3.0f);
  run(0.5f);
  EXPECT_NEAR(flatSpeed(nav.velocity(b.agent)), 3.0f, 0.1f);
  EXPECT_EQ(nav.maxSpeed(b.agent), 3.0f);
}

TEST_F(RingNav, FollowsADestinationMovedEveryFrame) {
  Body& b = spawn(glm::vec3(0.0f));
  float t = 0.0f, worst = 0.0f;
  auto target = [&] { return glm::vec3(4.0f * std::cos(t), 0.0f, 4.0f * std::sin(t)); };
  nav.setDestination(b.agent, target());
  run(6.0f, [&] {
    t += kDt;  // 4 units/s around the circle, half the agent's speed
    // The first 3 s do not count, since the agent starts at the centre and must first close the 4
    // units to the circle.
    if (t > 3.0f) {
      worst = std::max(worst, flatDistance(b.pos, target()));
    }
    // A new destination each frame must not bring the agent to a stop or restart it from rest, or
    // it would fall behind the target.
    nav.setDestination(b.agent, target());
  });
  EXPECT_LT(worst, 1.0f);
}

struct DestinationCase {
  const char* name;
  friend void PrintTo(const DestinationCase& c, std::ostream* os) { *os << c.name; }
  glm::vec3 asked;
  bool found;
  glm::vec3 reached;  // where the agent ends up (its start when not found)
};

class RingDestination : public RingNav, public ::testing::WithParamInterface<DestinationCase> {};

TEST_P(RingDestination, GoesToTheNearestMeshPoint) {
  const DestinationCase& c = GetParam();
  Body& b = spawn(glm::vec3(-2.0f, 0.0f, -2.0f));
  // The return value says whether mesh was found near the point asked for. For the point at x = 30
  // it is false, and the agent must stay where it started rather than head for the closest edge.
  EXPECT_EQ(nav.setDestination(b.agent, c.asked), c.found);
  run(3.0f);
  EXPECT_LT(flatDistance(b.pos, c.reached), 0.25f);
  EXPECT_LT(flatSpeed(nav.velocity(b.agent)), 0.2f);
}

INSTANTIATE_TEST_SUITE_P(
    Points, RingDestination,
    ::testing::Values(
        // An opponent still in the air above the ring.
        DestinationCase{"above", glm::vec3(2.0f, 5.0f, 1.0f), true, glm::vec3(2.0f, 0.0f, 1.0f)},
        DestinationCase{"past_the_edge", glm::vec3(7.5f, 0.0f, -2.0f), true, glm::vec3(6.7f, 0.0f, -2.0f)},
        DestinationCase{"far_away", glm::vec3(30.0f, 0.0f, 0.0f), false, glm::vec3(-2.0f, 0.0f, -2.0f)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- stopping

TEST_F(RingNav, ClearedDestinationBringsTheAgentToAHalt) {
  Body& b = spawn(glm::vec3(-5.0f, 0.0f, 0.0f));
  nav.setDestination(b.agent, glm::vec3(5.0f, 0.0f, 0.0f));
  run(0.5f);
  ASSERT_GT(flatSpeed(nav.velocity(b.agent)), 7.0f);
  // Half a second is allowed for braking from over 7 units/s. The position is taken after that, so
  // the last check measures drift alone and not the stopping distance.
  nav.clearDestination(b.agent);
  run(0.5f);
  const glm::vec3 stopped = b.pos;
  EXPECT_LT(flatSpeed(nav.velocity(b.agent)), 0.05f);
  run(1.0f);
  EXPECT_LT(flatDistance(b.pos, stopped), 0.05f) << "a stopped agent must not drift";
}

TEST_F(RingNav, DisabledAgentStandsStillAndResumesWhenEnabled) {
  // Two agents on one entity: the engine steers the body with the first; each is its own agent.
  Body& b = spawn(glm::vec3(-5.0f, 0.0f, 0.0f));
  const AgentId second = nav.addAgent(b.pos);
  const glm::vec3 goal(5.0f, 0.0f, 0.0f);
  nav.setDestination(b.agent, goal);
  nav.setDestination(second, glm::vec3(-5.0f, 0.0f, 5.0f));
  // `second` is not in `bodies`, so frame() does not sync it; the callback does, keeping it on the
  // body that the first agent moves.
  run(0.3f, [&] { nav.syncPosition(second, b.pos); });

  nav.setEnabled(b.agent, false);
  EXPECT_EQ(nav.state(b.agent), AgentState::Disabled);
  EXPECT_FALSE(nav.isEnabled(b.agent));
  const glm::vec3 held = b.pos;
  run(1.0f, [&] {
    EXPECT_EQ(nav.velocity(b.agent), glm::vec3(0.0f));
    EXPECT_EQ(nav.desiredVelocity(b.agent), glm::vec3(0.0f));
  });
  // Exact equality holds because frame() skips an agent that is not steering, so nothing writes to
  // the position.
  EXPECT_EQ(b.pos, held);
  EXPECT_EQ(nav.position(b.agent), held);
  EXPECT_EQ(nav.state(second), AgentState::Steering);
  EXPECT_GT(flatSpeed(nav.desiredVelocity(second)), 0.0f);

  nav.setEnabled(b.agent, true);
  // The state changes at once, without waiting for an update.
  EXPECT_EQ(nav.state(b.agent), AgentState::Steering);
  run(2.5f);
  EXPECT_LT(flatDistance(b.pos, goal), 0.25f) << "the destination survives disabling";
}

TEST_F(RingNav, DisabledAgentIsNoObstacle) {
  Body& walker = spawn(glm::vec3(-4.0f, 0.0f, 0.0f));
  Body& idle = spawn(glm::vec3(0.0f, 0.0f, 0.0f));
  // The idle agent stands right on the walker's straight path. Sideways drift below 0.05 shows
  // that the walker passes through it, whereas an enabled agent on the same spot must be walked
  // around, as past_a_standing_agent requires.
  nav.setEnabled(idle.agent, false);
  nav.setDestination(walker.agent, glm::vec3(4.0f, 0.0f, 0.0f));
  float drift = 0.0f;
  run(1.5f, [&] { drift = std::max(drift, std::fabs(walker.pos.z)); });
  EXPECT_LT(drift, 0.05f);
  EXPECT_LT(flatDistance(walker.pos, glm::vec3(4.0f, 0.0f, 0.0f)), 0.25f);
}

// ---- avoidance

struct AvoidCase {
  const char* name;
  friend void PrintTo(const AvoidCase& c, std::ostream* os) { *os << c.name; }
  glm::vec3 aFrom, aTo, bFrom;
  // When false, b gets no destination and `bTo` is not read.
  bool bWalks;
  glm::vec3 bTo;
};

class RingAvoid : public RingNav, public ::testing::WithParamInterface<AvoidCase> {};

TEST_P(RingAvoid, AgentsKeepApartAndStillArrive) {
  const AvoidCase& c = GetParam();
  Body& a = spawn(c.aFrom);
  Body& b = spawn(c.bFrom);
  nav.setDestination(a.agent, c.aTo);
  if (c.bWalks) {
    nav.setDestination(b.agent, c.bTo);
  }
  float closest = 1e9f;
  // Measured after both bodies have moved in the frame. The limit of 0.5 lets them overlap by up
  // to 0.1 of the 0.6 their radii add up to.
  run(4.0f, [&] { closest = std::min(closest, flatDistance(a.pos, b.pos)); });
  // Two radii of 0.3: nothing but avoidance keeps these bodies apart.
  EXPECT_GT(closest, 0.5f);
  EXPECT_LT(flatDistance(a.pos, c.aTo), 0.3f);
  if (c.bWalks) {
    EXPECT_LT(flatDistance(b.pos, c.bTo), 0.3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Encounters, RingAvoid,
                         ::testing::Values(AvoidCase{"head_on", glm::vec3(-4, 0, 0), glm::vec3(4, 0, 0),
                                                     glm::vec3(4, 0, 0), true, glm::vec3(-4, 0, 0)},
                                           AvoidCase{"crossing", glm::vec3(-4, 0, 0), glm::vec3(4, 0, 0),
                                                     glm::vec3(0, 0, -4), true, glm::vec3(0, 0, 4)},
                                           AvoidCase{"past_a_standing_agent", glm::vec3(-4, 0, 0), glm::vec3(4, 0, 0),
                                                     glm::vec3(0, 0, 0), false, glm::vec3(0)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Packed agents (six neighbours each): two blocks swapping sides get through each other without
// overlapping. (Sampling fewer velocities where agents crowd saves a sixth of the crowd update but
// fails this, and piles more fighters on top of each other in the ring.)
TEST_F(RingNav, PackedBlocksSwapSidesKeepingApart) {
  std::vector<Body*> walkers;
  std::vector<glm::vec3> goals;
  for (int side = 0; side < 2; ++side) {
    for (int k = 0; k < 9; ++k) {
      // Lays nine walkers out in three rows of three: k = 5 gives column 1, row 0, which is x =
      // -2.7 on the left side and 4.3 on the right. Centres are 0.8 apart, so neighbours start
      // with a gap of 0.2.
      const int column = k % 3 - 1, row = k / 3 - 1;
      const float x = (side ? 3.5f : -3.5f) + 0.8f * float(column), z = 0.8f * float(row);
      walkers.push_back(&spawn(glm::vec3(x, 0.0f, z)));
      // Mirroring x sends each walker to the place where one of the other block started, so no two
      // walkers share a goal.
      goals.emplace_back(-x, 0.0f, z);
      nav.setDestination(walkers.back()->agent, goals.back());
    }
  }
  float closest = 1e9f;
  run(8.0f, [&] {
    for (size_t i = 0; i < walkers.size(); ++i) {
      // Starting at i + 1 visits each of the 153 pairs of the 18 walkers once and never compares a
      // walker with itself.
      for (size_t j = i + 1; j < walkers.size(); ++j) {
        closest = std::min(closest, flatDistance(walkers[i]->pos, walkers[j]->pos));
      }
    }
  });
  EXPECT_GT(closest, 0.3f) << "two radii are 0.6; avoidance alone keeps these bodies apart";
  for (size_t i = 0; i < walkers.size(); ++i) {
    EXPECT_LT(flatDistance(walkers[i]->pos, goals[i]), 0.6f) << "walker " << i;
  }
}

// ---- off the mesh

TEST_F(RingNav, FallingAgentIsNotSteeredUntilItLands) {
  Body& b = spawn(glm::vec3(2.0f, 6.0f, 1.0f));
  EXPECT_EQ(nav.state(b.agent), AgentState::OffMesh);
  // Being off the mesh does not stop an agent from taking a destination; what counts is whether
  // there is mesh near the destination.
  EXPECT_TRUE(nav.setDestination(b.agent, glm::vec3(-3.0f, 0.0f, 0.0f)));
  float vy = 0.0f;
  bool landed = false;
  run(3.0f, [&] {
    if (nav.state(b.agent) == AgentState::OffMesh) {
      EXPECT_EQ(nav.velocity(b.agent), glm::vec3(0.0f));
      EXPECT_FLOAT_EQ(b.pos.x, 2.0f);
    } else {
      landed = true;
    }
    // Gravity is applied after the frame, in the place of physics. `vy` keeps growing after
    // landing, but the clamp holds the body at y = 0. Falling 6 units takes about 1.1 s, leaving
    // ample time for the 5 units to the goal.
    vy -= 9.81f * kDt;
    b.pos.y = std::max(0.0f, b.pos.y + vy * kDt);
  });
  EXPECT_TRUE(landed);
  EXPECT_LT(flatDistance(b.pos, glm::vec3(-3.0f, 0.0f, 0.0f)), 0.25f);
}

TEST_F(RingNav, KnockedOffTheRingAndPutBack) {
  Body& b = spawn(glm::vec3(-5.0f, 0.0f, 0.0f));
  const glm::vec3 goal(5.0f, 0.0f, 5.0f);
  nav.setDestination(b.agent, goal);
  run(0.3f);
  b.pos = glm::vec3(9.0f, -1.0f, 0.0f);  // physics threw it past the edge
  run(0.5f, [&] {
    EXPECT_EQ(nav.state(b.agent), AgentState::OffMesh);
    EXPECT_EQ(nav.velocity(b.agent), glm::vec3(0.0f));
  });
  EXPECT_EQ(b.pos, glm::vec3(9.0f, -1.0f, 0.0f));
  EXPECT_EQ(nav.position(b.agent), b.pos);

  // No new destination is given: the one set before the fall must still hold. The 10 units across
  // take about 1.25 s of the 2 s allowed.
  b.pos = glm::vec3(-5.0f, 0.0f, 5.0f);  // respawned elsewhere on the ring
  run(2.0f);
  EXPECT_LT(flatDistance(b.pos, goal), 0.25f);
}

TEST_F(RingNav, AgentJumpingAcrossTheRingIsPlacedThereAndReplans) {
  Body& b = spawn(glm::vec3(-5.0f, 0.0f, -5.0f));
  const glm::vec3 goal(5.0f, 0.0f, -5.0f);
  nav.setDestination(b.agent, goal);
  run(0.3f);
  b.pos = glm::vec3(3.0f, 0.0f, 5.0f);
  // A single frame must be enough to place the agent at the new spot. The tolerance of 0.2 below
  // covers the step of up to 0.13 it may take in that frame.
  frame();
  EXPECT_EQ(nav.state(b.agent), AgentState::Steering);
  EXPECT_LT(flatDistance(nav.position(b.agent), glm::vec3(3.0f, 0.0f, 5.0f)), 0.2f);
  const glm::vec3 v = nav.desiredVelocity(b.agent);
  // This is the dot product of the velocity with (2, -10), the way from (3, 5) to the goal at (5,
  // -5) in x and z. It is positive only if the agent moves towards the goal and not along its old
  // path.
  EXPECT_GT(v.x * 2.0f - v.z * 10.0f, 0.0f) << "heads from the new place to the goal";
  run(2.0f);
  EXPECT_LT(flatDistance(b.pos, goal), 0.25f);
}

TEST_F(RingNav, AgentsWithNoMeshUnderThemAreHarmless) {
  const glm::vec3 goal(0.0f, 0.0f, 3.0f);
  for (int i = 0; i < 40; ++i) {
    Body& b = spawn(glm::vec3(20.0f + i, -3.0f, i * 0.5f));
    nav.setDestination(b.agent, goal);
  }
  // Spawned last, so the loop below, which stops one short of the end, covers only the 40 agents
  // without mesh. This agent shows that they do not disturb one that has it.
  Body& inside = spawn(glm::vec3(0.0f, 0.0f, -3.0f));
  nav.setDestination(inside.agent, goal);
  run(1.5f);
  for (size_t i = 0; i + 1 < bodies.size(); ++i) {
    EXPECT_EQ(nav.state(bodies[i].agent), AgentState::OffMesh);
    EXPECT_EQ(bodies[i].pos, glm::vec3(20.0f + i, -3.0f, i * 0.5f));
  }
  EXPECT_LT(flatDistance(inside.pos, goal), 0.25f);
}

TEST(NavWithoutMesh, AgentsWaitForTheMeshThenGo) {
  NavWorld nav;
  const AgentId a = nav.addAgent(glm::vec3(-3.0f, 0.0f, 0.0f));
  // False only says that no mesh point was found. The destination is remembered all the same and
  // takes effect once build() succeeds.
  EXPECT_FALSE(nav.setDestination(a, glm::vec3(3.0f, 0.0f, 0.0f)));
  nav.syncPosition(a, glm::vec3(-3.0f, 0.0f, 0.0f));
  nav.update(kDt);
  EXPECT_EQ(nav.state(a), AgentState::OffMesh);
  EXPECT_EQ(nav.velocity(a), glm::vec3(0.0f));

  const WalkableBox floor = ringFloor();
  ASSERT_TRUE(nav.build(std::span(&floor, 1)).ok);
  // Build itself puts waiting agents on the new mesh; neither a sync nor an update comes in
  // between.
  EXPECT_EQ(nav.state(a), AgentState::Steering);
  nav.update(kDt);
  EXPECT_GT(nav.velocity(a).x, 0.0f) << "the destination given before the mesh existed holds";
}

// ---- handles, capacity and bad data

TEST_F(RingNav, StaleHandlesReachNothing) {
  Body& a = spawn(glm::vec3(-2.0f, 0.0f, 0.0f));
  const AgentId old = a.agent;
  nav.removeAgent(old);
  Body& b = spawn(glm::vec3(2.0f, 0.0f, 0.0f));
  // The new agent has the same index yet a different id, so an index alone does not identify an
  // agent.
  ASSERT_EQ(b.agent.index, old.index) << "the slot is reused";
  EXPECT_NE(b.agent, old);
  EXPECT_FALSE(nav.isAlive(old));

  // Tries both an id whose slot now belongs to `b` and a default one. Had the old id reached the
  // slot, `b` would have been disabled, moved to (-6, -6), slowed to 0 or removed, and the checks
  // after the loop would show it.
  for (const AgentId dead : {old, AgentId{}}) {
    nav.setEnabled(dead, false);
    nav.syncPosition(dead, glm::vec3(-6.0f, 0.0f, -6.0f));
    EXPECT_FALSE(nav.setDestination(dead, glm::vec3(0.0f)));
    nav.setMaxSpeed(dead, 0.0f);
    nav.removeAgent(dead);
    EXPECT_EQ(nav.state(dead), AgentState::Disabled);
  }
  EXPECT_EQ(nav.agentCount(), 1);
  EXPECT_EQ(nav.state(b.agent), AgentState::Steering);
  EXPECT_EQ(nav.maxSpeed(b.agent), 8.0f);
  EXPECT_LT(flatDistance(nav.position(b.agent), glm::vec3(2.0f, 0.0f, 0.0f)), 0.01f);
}

TEST(NavCapacity, CrowdGrowsWhileAgentsWalkAndRefusesPastTheLimit) {
  std::vector<std::string> reports;
  WorldSettings s;
  s.initialCapacity = 2;
  s.maxAgents = 6;
  s.report = [&](std::string_view m) { reports.emplace_back(m); };
  NavWorld nav(s);
  const WalkableBox floor = ringFloor();
  ASSERT_TRUE(nav.build(std::span(&floor, 1)).ok);

  std::vector<AgentId> ids;
  std::vector<glm::vec3> pos, goals;
  auto add = [&](int i) {
    // Agents start 2 apart, from x = -5 to x = 5, and walk parallel lanes to z = 5, so avoidance
    // hardly affects the speeds checked below.
    pos.emplace_back(-5.0f + 2.0f * i, 0.0f, -5.0f);
    goals.emplace_back(pos.back().x, 0.0f, 5.0f);
    ids.push_back(nav.addAgent(pos.back()));
    ASSERT_TRUE(ids.back());
    nav.setDestination(ids.back(), goals.back());
  };
  // The same sync, update, move order as the fixture's frame(), written out because this world
  // needs its own limits.
  auto run = [&](int frames) {
    for (int f = 0; f < frames; ++f) {
      for (size_t i = 0; i < ids.size(); ++i) {
        nav.syncPosition(ids[i], pos[i]);
      }
      nav.update(kDt);
      for (size_t i = 0; i < ids.size(); ++i) {
        pos[i] += nav.velocity(ids[i]) * kDt;
      }
    }
  };
  add(0);
  add(1);
  run(20);  // the first two are under way when the crowd grows
  ASSERT_GT(flatSpeed(nav.velocity(ids[0])), 5.0f);
  for (int i = 2; i < 6; ++i) {
    add(i);
  }
  EXPECT_GE(nav.crowdCapacity(), 6);
  // Moving to the bigger crowd keeps the walkers in it and at speed, before any sync.
  EXPECT_EQ(nav.state(ids[0]), AgentState::Steering);
  EXPECT_GT(flatSpeed(nav.velocity(ids[0])), 5.0f);

  // The seventh agent is refused with an id that tests false, and the refusal is the only line
  // reported: growing from 2 to 6 is not a problem worth reporting.
  EXPECT_FALSE(nav.addAgent(glm::vec3(0.0f)));
  EXPECT_EQ(nav.agentCount(), 6);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("maxAgents"), std::string::npos) << reports[0];

  run(150);
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(nav.state(ids[i]), AgentState::Steering);
    EXPECT_LT(flatDistance(pos[i], goals[i]), 0.3f) << "agent " << i;
  }

  // A freed place can be taken again.
  nav.removeAgent(ids[0]);
  EXPECT_TRUE(nav.addAgent(glm::vec3(0.0f)));
}

TEST_F(RingNav, BadDataIsReportedOnceAndReplacedBySafeValues) {
  Body& b = spawn(glm::vec3(-3.0f, 0.0f, 0.0f));
  nav.setDestination(b.agent, glm::vec3(3.0f, 0.0f, 0.0f));
  run(0.2f);

  // Repeating the bad calls shows two rules at once: the agent keeps its last good position, and
  // the same kind of problem is reported only the first time.
  for (int i = 0; i < 3; ++i) {
    const glm::vec3 before = nav.position(b.agent);
    nav.syncPosition(b.agent, glm::vec3(kNaN, 0.0f, 0.0f));
    EXPECT_EQ(nav.position(b.agent), before);
    nav.update(kNaN);
    EXPECT_EQ(nav.position(b.agent), before) << "a non-finite step is skipped";
  }
  EXPECT_EQ(nav.state(b.agent), AgentState::Steering);

  nav.setMaxSpeed(b.agent, -4.0f);
  EXPECT_EQ(nav.maxSpeed(b.agent), 0.0f);
  // Full speed is restored before the bad destination is given, so the halt that follows can only
  // come from the destination and not from a speed of 0.
  nav.setMaxSpeed(b.agent, 8.0f);
  EXPECT_FALSE(nav.setDestination(b.agent, glm::vec3(0.0f, kNaN, 0.0f)));
  run(0.5f);
  EXPECT_LT(flatSpeed(nav.velocity(b.agent)), 0.05f) << "a bad destination reads as none";

  AgentParams huge;
  huge.radius = 50.0f;
  // An oversized radius does not turn the agent away; it is still added, and one line is reported.
  EXPECT_TRUE(nav.addAgent(glm::vec3(0.0f), huge));

  // position, step, speed, destination, parameters: one line each, however often repeated.
  EXPECT_EQ(reports.size(), 5u);
}

}  // namespace
}  // namespace bb::nav
