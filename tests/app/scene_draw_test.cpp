// The client's scene-to-lists pass, without a display: it must leave the game exactly as the headless
// runner plays it, place every mesh where the engine says its entity is, pose bones only in the draw
// matrices, put shadows on the ground under characters, keep an emitter per playing effect, and draw
// the UI in the order the engine gives presses.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <span>
#include <sstream>
#include <vector>

#include "app/SceneDraw.h"
#include "app/Session.h"
#include "content/Content.h"
#include "content/Skeleton.h"
#include "flow/Settings.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Effects.h"
#include "platform/RigidBody.h"
#include "platform/UI.h"
#include "tests/support/Game.h"

namespace bb {
namespace {

Mat4 trs(Vec3 t, Vec3 s) { return glm::scale(glm::translate(Mat4(1.0f), t), s); }

void expectNear(const Mat4& a, const Mat4& b, float eps = 1e-4f) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      EXPECT_NEAR(a[c][r], b[c][r], eps) << "column " << c << " row " << r;
    }
  }
}

// ---------------------------------------------------------------- the game is not touched

// Runs a whole autoplayed level and returns its trace and a final dump.
std::string playedLevel(bool drawing) {
  Options o;
  o.headless = true;
  o.autoplay = true;
  o.seed = 5;
  o.trace = "-";
  o.untilSeconds = 45.0;
  o.prefs = (std::filesystem::temp_directory_path() / ("bb-scene-draw-" + std::to_string(drawing) + ".json")).string();
  std::filesystem::remove(o.prefs);
  std::ostringstream out, err;
  Session s(o, out, err);
  EXPECT_TRUE(s.init()) << err.str();
  SceneDraw draw;
  SceneFrame frame;
  render::Ui ui;
  if (drawing) {
    s.engine().drawHook = [&] {
      draw.collect(s.engine(), s.engine().time().deltaTime, frame);
      ui.begin(UiLayout::fit(540.0f, 960.0f), nullptr);
      draw.drawUi(s.engine(), ui);
    };
  }
  while (!s.finished()) {
    s.frame(1.0 / 60.0);
  }
  s.summary();
  return out.str();
}

TEST(SceneDrawGame, DrawingEveryFrameLeavesTheTraceByteForByteAsHeadless) {
  const std::string headless = playedLevel(false);
  const std::string drawn = playedLevel(true);
  ASSERT_NE(headless.find("\"Player2\""), std::string::npos)
      << "the autoplayer launched nobody; the comparison proves little";
  EXPECT_EQ(headless, drawn);
}

// ---------------------------------------------------------------- meshes

class SceneDrawFixture : public ::testing::Test {
 protected:
  Engine engine{1};
  SceneDraw draw;
  SceneFrame frame;
  void collect(float dt = 1.0f / 60.0f) { draw.collect(engine, dt, frame); }
};

TEST_F(SceneDrawFixture, EveryShownMeshSitsAtItsEntitysWorldMatrixTimesOffsetAndSize) {
  Entity& root = engine.create("Root");
  root.setPosition(Vec3(1, 2, 3));
  root.setRotation(fromEuler(Vec3(0, 90, 0)));
  root.setLocalScale(Vec3(2.0f));
  Entity& child = engine.create("Child", &root);
  child.setLocalPosition(Vec3(0, 1, 0));
  child.setLocalRotation(fromEuler(Vec3(30, 0, 10)));
  child.add<MeshVisual>(MeshKind::Capsule, Vec4(1, 0, 0, 1), Vec3(0.5f, 1, 0.5f), Vec3(0, 0.2f, 0));
  Entity& hidden = engine.create("Hidden", &root);
  hidden.add<MeshVisual>(MeshKind::Box, Vec4(1));
  engine.create("UnderHidden", &hidden).add<MeshVisual>(MeshKind::Sphere, Vec4(1));
  hidden.setActive(false);
  root.add<MeshVisual>(MeshKind::Cylinder, Vec4(0, 1, 0, 0.5f));

  collect();
  ASSERT_EQ(frame.instances.size(), 2u) << "an inactive entity and its children are not drawn";
  const render::Instance& r = frame.instances[0];
  EXPECT_EQ(r.mesh, render::Mesh::Cylinder);
  EXPECT_EQ(r.color, Vec4(0, 1, 0, 0.5f));
  expectNear(r.model, root.localToWorld());
  const render::Instance& c = frame.instances[1];
  EXPECT_EQ(c.mesh, render::Mesh::Capsule);
  expectNear(c.model, child.localToWorld() * trs(Vec3(0, 0.2f, 0), Vec3(0.5f, 1, 0.5f)));
}

TEST_F(SceneDrawFixture, TheFirstActiveCameraIsTheView) {
  Entity& a = engine.create("A");
  a.setPosition(Vec3(0, 5, -10));
  a.add<Camera>(40.0f);
  Entity& b = engine.create("B");
  b.setPosition(Vec3(3, 3, 3));
  b.setRotation(fromEuler(Vec3(10, 20, 0)));
  b.add<Camera>(70.0f);
  collect();
  ASSERT_TRUE(frame.hasCamera);
  EXPECT_EQ(frame.camera.position, Vec3(0, 5, -10));
  EXPECT_FLOAT_EQ(frame.camera.fovYDegrees, 40.0f);
  a.setActive(false);  // the level's end switches to the win camera like this
  collect();
  EXPECT_EQ(frame.camera.position, Vec3(3, 3, 3));
  EXPECT_FLOAT_EQ(frame.camera.fovYDegrees, 70.0f);
  EXPECT_NEAR(glm::dot(frame.camera.rotation, b.rotation()), 1.0f, 1e-5f);
  b.setActive(false);
  collect();
  EXPECT_FALSE(frame.hasCamera);
}

// ---------------------------------------------------------------- the scenery's still list

// A childless root with nothing moving on it goes to the still list, drawn exactly as the full walk
// draws the same root with a child under it, and its key changes with whatever changes its look.
TEST_F(SceneDrawFixture, StillSceneryIsListedApartUntilItsLookChanges) {
  Entity& stand = engine.create("Stand");
  Entity& walked = engine.create("Walked");
  engine.create("Child", &walked);  // a child: walked in full
  for (Entity* e : {&stand, &walked}) {
    e->setPosition(Vec3(4, -1, 20));
    e->setRotation(fromEuler(Vec3(0, 35, 0)));
    e->setLocalScale(Vec3(1.5f, 1, 2));
    e->add<MeshVisual>(MeshKind::Box, Vec4(0.6f, 0.6f, 0.6f, 1), Vec3(10, 2, 3), Vec3(0, -1, 0));
    e->add<MeshVisual>(MeshKind::Box, Vec4(0.9f, 0.2f, 0.1f, 1), Vec3(0.5f, 0.8f, 0.3f), Vec3(1, 0.5f, 0));
  }
  const struct {
    const char* what;
    std::function<void(Entity&)> change;
    size_t still, walked;  // instances in the still list after it, and walked in full
  } cases[] = {
      {"nothing", [](Entity&) {}, 2, 2},
      {"moved", [](Entity& e) { e.setPosition(Vec3(5, -1, 21)); }, 2, 2},
      {"turned", [](Entity& e) { e.setRotation(fromEuler(Vec3(0, 80, 0))); }, 2, 2},
      {"a look added", [](Entity& e) { e.add<MeshVisual>(MeshKind::Sphere, Vec4(0, 1, 0, 1), Vec3(2)); }, 3, 3},
      {"hidden", [](Entity& e) { e.setActive(false); }, 0, 0},
      {"shown again", [](Entity& e) { e.setActive(true); }, 3, 3},
      {"colour-safe palette", [&](Entity&) { engine.state<PlayerSettings>().colourSafe = true; }, 3, 3},
      {"a translucent look", [](Entity& e) { e.add<MeshVisual>(MeshKind::Box, Vec4(1, 1, 1, 0.5f)); }, 0, 8},
  };
  uint64_t key = 0;
  for (const auto& c : cases) {
    c.change(stand);
    c.change(walked);
    collect();
    ASSERT_EQ(frame.still.size(), c.still) << c.what;
    EXPECT_EQ(frame.stillKey == 0, c.still == 0) << c.what;
    if (&c == &cases[0]) {
      key = frame.stillKey;
      collect();
      EXPECT_EQ(frame.stillKey, key) << "a frame that changed nothing keeps the key";
    } else if (c.still > 0) {
      EXPECT_NE(frame.stillKey, key) << c.what;
    }
    key = frame.stillKey;
    // Out of the still list, the root is walked in full beside its twin.
    ASSERT_EQ(frame.instances.size(), c.walked) << c.what;
    for (size_t i = 0; i < frame.still.size(); ++i) {
      const render::Instance& w = frame.instances[i];
      EXPECT_EQ(frame.still[i].mesh, w.mesh) << c.what << ", instance " << i;
      EXPECT_EQ(frame.still[i].model, w.model) << c.what << ", instance " << i;
      EXPECT_EQ(frame.still[i].color, w.color) << c.what << ", instance " << i;
    }
  }
}

// A batch of pieces on one entity draws what one MeshVisual per piece draws, still or walked in full,
// and takes the serials they would, so that what is made after it keeps its serial (and its look).
TEST(SceneDrawBatch, ABatchDrawsAndCountsAsOneMeshVisualPerPiece) {
  const auto pieces = std::make_shared<const std::vector<MeshPiece>>(std::vector<MeshPiece>{
      {MeshKind::Box, Vec4(0.6f, 0.6f, 0.6f, 1), Vec3(10, 2, 3), Vec3(0, -1, 0)},
      {MeshKind::Cylinder, Vec4(0.9f, 0.2f, 0.1f, 1), Vec3(0.5f, 8, 0.5f), Vec3(1, 4, 0)},
      {MeshKind::Sphere, Vec4(0.1f, 0.2f, 0.9f, 1), Vec3(0.4f), Vec3(-2, 0.5f, 1)},
  });
  for (const bool still : {true, false}) {
    SCOPED_TRACE(still ? "still" : "walked");
    Engine engine{1};
    SceneDraw draw;
    SceneFrame frame;
    uint64_t after[2] = {};
    for (int batched = 0; batched < 2; ++batched) {
      Entity& e = engine.create(batched ? "Batched" : "Apart");
      if (!still) {
        engine.create("Child", &e);
      }
      e.setPosition(Vec3(4, -1, 20));
      e.setRotation(fromEuler(Vec3(0, 35, 0)));
      e.setLocalScale(Vec3(1.5f, 1, 2));
      const uint64_t before = engine.create("Before").serial();
      if (batched) {
        e.add<MeshBatch>(pieces);
      } else {
        for (const MeshPiece& p : *pieces) {
          e.add<MeshVisual>(p.mesh, p.color, p.size, p.offset);
        }
      }
      after[batched] = engine.create("After").serial() - before;
    }
    EXPECT_EQ(after[0], after[1]) << "the batch takes a serial per piece";
    draw.collect(engine, 1.0f / 60.0f, frame);
    const std::span<const render::Instance> drawn = still ? frame.still : std::span(frame.instances);
    ASSERT_EQ(drawn.size(), 2 * pieces->size());
    for (size_t i = 0; i < pieces->size(); ++i) {
      const render::Instance &a = drawn[i], &b = drawn[i + pieces->size()];
      EXPECT_EQ(a.mesh, b.mesh) << "piece " << i;
      EXPECT_EQ(a.model, b.model) << "piece " << i;
      EXPECT_EQ(a.color, b.color) << "piece " << i;
    }
  }
}

// ---------------------------------------------------------------- characters

// A content character standing still, its animator forced into one clip.
class CharacterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    registerContent(engine);
    const Template* t = engine.findTemplate("PlayerChar1");
    ASSERT_NE(t, nullptr);
    who = &engine.clone(*t, Vec3(0, 1, 0), identityRotation());
    anim = who->get<Animator>();
    ASSERT_NE(anim, nullptr);
  }
  // Local transforms of the character's whole tree, to see that drawing wrote none.
  std::vector<std::tuple<Vec3, Quat, Vec3>> locals() const {
    std::vector<std::tuple<Vec3, Quat, Vec3>> out;
    std::vector<Entity*> todo{who};
    while (!todo.empty()) {
      Entity* e = todo.back();
      todo.pop_back();
      out.emplace_back(e->localPosition(), e->localRotation(), e->localScale());
      for (Entity* c : e->children()) {
        todo.push_back(c);
      }
    }
    return out;
  }
  std::vector<Mat4> models() {
    draw.collect(engine, 1.0f / 60.0f, frame);
    std::vector<Mat4> out;
    for (const auto& i : frame.instances) {
      out.push_back(i.model);
    }
    return out;
  }
  Engine engine{1};
  Entity* who = nullptr;
  Animator* anim = nullptr;
  SceneDraw draw;
  SceneFrame frame;
};

TEST_F(CharacterFixture, PosesMoveTheDrawnLimbsButNoEntity) {
  anim->setBool("Walk", true);
  for (int k = 0; k < 10; ++k) {
    anim->advance(1.0f / 60.0f);
  }
  ASSERT_NE(anim->currentClip(), nullptr);
  ASSERT_EQ(anim->currentClip()->name, "Walk");
  const auto before = locals();
  const auto first = models();
  for (int k = 0; k < 12; ++k) {
    anim->advance(1.0f / 60.0f);
  }
  const auto second = models();
  EXPECT_EQ(locals(), before) << "the draw pass wrote a transform";
  ASSERT_EQ(first.size(), second.size());
  int moved = 0;
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (glm::length(Vec3(first[i][3]) - Vec3(second[i][3])) > 0.01f) {
      ++moved;
    }
  }
  EXPECT_GE(moved, 4) << "a walk moves the limbs";
}

TEST_F(CharacterFixture, AClipChangeBlendsInsteadOfSnapping) {
  anim->advance(0.5f);  // Idle
  const auto idle = models();
  anim->setBool("UpperCut", true);
  anim->advance(0.3f);  // well into the wind-up, but the cross-fade has just begun
  const auto blended = models();
  for (int k = 0; k < 12; ++k) {
    models();  // the fade runs on the draw pass's own clock
  }
  const auto punching = models();
  float toBlend = 0.0f, toPunch = 0.0f;
  for (std::size_t i = 0; i < idle.size(); ++i) {
    toBlend = std::max(toBlend, glm::length(Vec3(blended[i][3]) - Vec3(idle[i][3])));
    toPunch = std::max(toPunch, glm::length(Vec3(punching[i][3]) - Vec3(idle[i][3])));
  }
  EXPECT_LT(toBlend, 0.5f * toPunch) << "the first frame of the new clip should still look mostly like the old one";
}

TEST_F(CharacterFixture, ItsShadowLiesOnTheHighestStaticTopBelowItsFeet) {
  Entity& low = engine.create("Low");
  low.add<MeshVisual>(MeshKind::Box, Vec4(1), Vec3(10, 1, 10), Vec3(0, -0.5f, 0));  // top at y = 0
  Entity& high = engine.create("High");
  high.setPosition(Vec3(0, 0.1f, 0));
  high.add<MeshVisual>(MeshKind::Cylinder, Vec4(1), Vec3(3, 0.2f, 3));  // top at y = 0.2
  Entity& above = engine.create("AboveTheFeet");
  above.add<MeshVisual>(MeshKind::Box, Vec4(1), Vec3(4, 0.2f, 4), Vec3(0, 3, 0));
  Entity& riding = engine.create("Dynamic");
  riding.add<RigidBody>(1.0f);
  riding.add<MeshVisual>(MeshKind::Box, Vec4(1), Vec3(4, 0.2f, 4), Vec3(0, 0.05f, 0));

  models();
  ASSERT_EQ(frame.shadows.size(), 1u);
  EXPECT_NEAR(frame.shadows[0].position.y, 0.2f, 1e-5f);
  EXPECT_NEAR(frame.shadows[0].position.x, 0.0f, 1e-5f);

  who->setPosition(Vec3(4, 1, 0));  // off the disc, still over the low box
  models();
  ASSERT_EQ(frame.shadows.size(), 1u);
  EXPECT_NEAR(frame.shadows[0].position.y, 0.0f, 1e-5f);

  who->setPosition(Vec3(40, 1, 0));  // over nothing
  models();
  EXPECT_TRUE(frame.shadows.empty());
}

// A landed uppercut: the fighter destroyed beside a fresh death sphere stays drawn a moment, thrown
// back from its puncher and lying flat, then goes; with reduced motion it only tips over where it
// stood.
TEST_F(CharacterFixture, AKnockedOutFighterFallsAwayFromItsPuncherAndThenGoes) {
  who->setActive(false);
  float moved[2] = {0.0f, 0.0f};  // along the ground, away from the puncher: thrown, then calm
  for (const bool calm : {false, true}) {
    SCOPED_TRACE(calm ? "calm" : "moving");
    engine.state<PlayerSettings>().reducedMotion = calm;
    Entity& victim = engine.clone(*engine.findTemplate("PlayerChar1"), Vec3(4, 1, 0), identityRotation());
    victim.setTag("EnemyFighter");
    Entity& puncher = engine.clone(*engine.findTemplate("PlayerChar1"), Vec3(4, 1, -1), identityRotation());
    puncher.setTag("PlayerFighter");
    models();
    const size_t parts = frame.instances.size() / 2;
    // Of the victim's drawn part origins: how tall, and where on average.
    const auto shape = [&](size_t from) {
      float lo = 1e9f, hi = -1e9f;
      Vec3 sum(0.0f);
      for (size_t i = from; i < from + parts; ++i) {
        const Vec3 p(frame.instances[i].model[3]);
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
        sum += p;
      }
      return std::pair(hi - lo, sum / float(parts));
    };
    const auto [standing, stood] = shape(0);
    Entity& sphere = engine.create("RedSphere(Clone)");
    sphere.setTag("RedSphere");
    sphere.setPosition(victim.position());
    engine.destroy(&victim);
    models();                       // the frame of the punch
    victim.setActive(false);        // gone at the frame's end
    for (int f = 0; f < 27; ++f) {  // 0.45 s: thrown and fallen
      models();
    }
    ASSERT_EQ(frame.instances.size(), 2 * parts) << "the puncher, and the knocked-out as it falls";
    const auto [lying, lies] = shape(parts);
    EXPECT_LT(lying, 0.6f * standing) << "it should lie flat";
    EXPECT_NEAR(lies.x, stood.x, 0.2f) << "it falls straight away from its puncher";
    moved[calm ? 1 : 0] = lies.z - stood.z;
    for (int f = 0; f < 40; ++f) {
      models();
    }
    EXPECT_EQ(frame.instances.size(), parts) << "the knocked-out should be gone within a second";
    engine.destroy(&puncher);
    engine.destroy(&sphere);
    engine.frame(1.0 / 60.0);
  }
  EXPECT_GT(moved[1], 0.2f) << "even calm, it tips over away from the punch";
  EXPECT_GT(moved[0] - moved[1], 1.0f) << "the punch should throw it back";
  EXPECT_LT(moved[0] - moved[1], 2.0f);
}

TEST_F(CharacterFixture, OnlyCharacterTagsCastAShadow) {
  engine.create("Floor").add<MeshVisual>(MeshKind::Box, Vec4(1), Vec3(10, 1, 10), Vec3(0, -0.5f, 0));
  const struct {
    const char* tag;
    bool shadow;
  } cases[] = {{"Player", true}, {"Player2", true},      {"PlayerFighter", true}, {"Enemy", true},
               {"Enemy2", true}, {"EnemyFighter", true}, {"Untagged", false},     {"RedSphere", false}};
  for (const auto& c : cases) {
    who->setTag(c.tag);
    models();
    EXPECT_EQ(frame.shadows.size(), c.shadow ? 1u : 0u) << c.tag;
  }
}

// Drawing keeps a flat copy of each character's tree between frames: any change to the tree must
// show in the very next frame exactly as a fresh draw pass, with nothing kept, draws it.
TEST_F(CharacterFixture, ATreeChangeIsDrawnTheNextFrameAsAFreshPassDrawsIt) {
  // A limb with a mesh of its own, and a part under it.
  auto limb = [](Entity& who) -> Entity& { return who.getInChildren<MeshVisual>()[3]->entity(); };
  const struct {
    const char* what;
    std::function<void(Engine&, Entity&)> change;
  } cases[] = {
      {"a limb destroyed", [&](Engine& e, Entity& w) { e.destroy(&limb(w)); }},
      {"a mesh destroyed", [&](Engine& e, Entity& w) { e.destroy(limb(w).get<MeshVisual>()); }},
      {"a limb hidden", [&](Engine&, Entity& w) { limb(w).setActive(false); }},
      {"a limb grows", [&](Engine&, Entity& w) { limb(w).setLocalScale(Vec3(1.7f)); }},
      {"a limb moves", [&](Engine&, Entity& w) { limb(w).setLocalPosition(Vec3(0.3f, 0.2f, 0.1f)); }},
      {"a limb renamed", [&](Engine&, Entity& w) { limb(w).setName("Plain"); }},
      {"a limb let go", [&](Engine&, Entity& w) { limb(w).setParent(nullptr); }},
      {"a hat put on",
       [&](Engine& e, Entity& w) {
         e.create("Hat", &limb(w)).add<MeshVisual>(MeshKind::Sphere, Vec4(1, 0, 0, 1), Vec3(0.3f));
       }},
      {"the character grows", [&](Engine&, Entity& w) { w.setLocalScale(Vec3(1.4f)); }},
      {"the character retagged", [&](Engine&, Entity& w) { w.setTag("Untagged"); }},
  };
  engine.create("Floor").add<MeshVisual>(MeshKind::Box, Vec4(1), Vec3(10, 1, 10), Vec3(0, -0.5f, 0));
  anim->setBool("Walk", true);
  for (const auto& c : cases) {
    Entity& w = engine.clone(*engine.findTemplate("PlayerChar1"), Vec3(0, 1, 0), identityRotation());
    w.get<Animator>()->setBool("Walk", true);
    engine.frame(1.0 / 60.0);
    models();
    c.change(engine, w);
    engine.frame(1.0 / 60.0);
    models();
    SceneDraw fresh;
    SceneFrame want;
    fresh.collect(engine, 1.0f / 60.0f, want);
    ASSERT_EQ(frame.instances.size(), want.instances.size()) << c.what;
    for (std::size_t i = 0; i < want.instances.size(); ++i) {
      EXPECT_EQ(frame.instances[i].model, want.instances[i].model) << c.what << ", instance " << i;
      EXPECT_EQ(frame.instances[i].color, want.instances[i].color) << c.what << ", instance " << i;
    }
    EXPECT_EQ(frame.shadows.size(), want.shadows.size()) << c.what;
    engine.destroy(&w);
    engine.frame(1.0 / 60.0);
  }
}

// Characters of one make at one shared pose frame reuse its posed parts: what is drawn must match,
// instance by instance, what posing every character alone draws, through blends, power-ups and growth.
TEST(SceneDrawCrowd, SharedPosesDrawWhatPosingEachCharacterAloneDraws) {
  Engine engine{7};
  registerContent(engine);
  engine.startScene(kLevelScene);
  const char* makes[] = {"PlayerChar1", "EnemyChar2", "PlayerChar0", "EnemyChar0"};
  const char* clips[] = {"Walk", "UpperCut", "Dance", "", "Jump"};
  std::vector<Entity*> crowd;
  for (int i = 0; i < 40; ++i) {
    const int row = i / 7;  // seven to a row
    Entity& c = engine.clone(*engine.findTemplate(makes[i % 4]), Vec3(float(i % 7) * 1.3f, 1.9f, float(row) * 1.1f),
                             fromEuler(Vec3(0.0f, 37.0f * float(i), 0.0f)));
    if (i % 5 == 1) {
      c.setLocalScale(Vec3(1.6f));  // a BIG board's crowd
    }
    if (i % 3 == 0) {
      c.find(
           "mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:LeftShoulder/"
           "mixamorig:LeftArm/mixamorig:LeftForeArm/mixamorig:LeftHand/LeftFire")
          ->setActive(true);  // powered up
    }
    if (*clips[i % 5]) {
      c.get<Animator>()->setBool(clips[i % 5], true);
    }
    c.get<Animator>()->advance(0.05f * float(i));
    crowd.push_back(&c);
  }
  SceneDraw shared, alone(false);
  SceneFrame a, b;
  for (int frame = 0; frame < 40; ++frame) {
    if (frame == 10) {
      for (size_t i = 0; i < crowd.size(); i += 2) {
        crowd[i]->get<Animator>()->setBool("Dance", true);  // blends in over the next frames
      }
    }
    for (Entity* c : crowd) {
      c->get<Animator>()->advance(1.0f / 60.0f);
    }
    shared.collect(engine, 1.0f / 60.0f, a);
    alone.collect(engine, 1.0f / 60.0f, b);
    ASSERT_EQ(a.instances.size(), b.instances.size()) << "frame " << frame;
    ASSERT_GT(a.instances.size(), 16u * crowd.size());
    for (size_t i = 0; i < a.instances.size(); ++i) {
      ASSERT_EQ(a.instances[i].mesh, b.instances[i].mesh) << "frame " << frame << ", instance " << i;
      ASSERT_EQ(a.instances[i].color, b.instances[i].color) << "frame " << frame << ", instance " << i;
      for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
          ASSERT_NEAR(a.instances[i].model[col][row], b.instances[i].model[col][row], 2e-5f)
              << "frame " << frame << ", instance " << i << ", column " << col << " row " << row;
        }
      }
    }
    ASSERT_EQ(a.shadows.size(), b.shadows.size()) << "frame " << frame;
    for (size_t i = 0; i < a.shadows.size(); ++i) {
      EXPECT_NEAR(glm::length(a.shadows[i].position - b.shadows[i].position), 0.0f, 2e-5f) << "shadow " << i;
      EXPECT_NEAR(a.shadows[i].radius, b.shadows[i].radius, 1e-6f) << "shadow " << i;
      EXPECT_NEAR(a.shadows[i].strength, b.shadows[i].strength, 1e-6f) << "shadow " << i;
    }
    EXPECT_EQ(shared.drawnEntities(), alone.drawnEntities());
    EXPECT_EQ(shared.particles().particles().size(), alone.particles().particles().size());
  }
  EXPECT_GT(shared.particles().particles().size(), 0u) << "the powered-up hands should burn";
}

// ---------------------------------------------------------------- poses

// Where a limb that hangs straight down (or stands straight up) points once posed.
Vec3 hanging(const PoseInput& in, BoneName b) { return poseBone(b, in).rotation * Vec3(0, -1, 0); }
Vec3 standing(const PoseInput& in, BoneName b) { return poseBone(b, in).rotation * Vec3(0, 1, 0); }

TEST(Poses, BoneNamesDecodeToBoneAndSide) {
  const struct {
    const char* name;
    Bone bone;
    float side;
  } cases[] = {
      {"mixamorig:Hips", Bone::Hips, 0},
      {"mixamorig:Spine1", Bone::Spine1, 0},
      {"mixamorig:LeftForeArm", Bone::ForeArm, -1},
      {"mixamorig:RightArm", Bone::Arm, 1},
      {"mixamorig:RightUpLeg", Bone::UpLeg, 1},
      {"mixamorig:LeftFoot", Bone::Foot, -1},
      {"mixamorig:LeftSpine", Bone::None, 0},
      {"mixamorig:Head2", Bone::None, 0},
      {"mixamorig:Left", Bone::None, 0},
      {"LeftFire", Bone::None, 0},
      {"Hips", Bone::None, 0},
      {"", Bone::None, 0},
  };
  for (const auto& c : cases) {
    const BoneName b = boneOf(c.name);
    EXPECT_EQ(b.bone, c.bone) << c.name;
    if (c.bone != Bone::None) {
      EXPECT_EQ(b.side, c.side) << c.name;
    }
  }
}

TEST(Poses, EachClipMovesTheLimbsTheWayItsNameSays) {
  const BoneName leftLeg{Bone::UpLeg, -1}, rightLeg{Bone::UpLeg, 1}, leftArm{Bone::Arm, -1}, rightArm{Bone::Arm, 1};
  // Walk at a quarter cycle: the right leg forward, the left back, each arm against its leg.
  const PoseInput walk{PoseClip::Walk, 0.25f * 0.7f, 0.7f, 0.0f};
  EXPECT_GT(hanging(walk, rightLeg).z, 0.3f);
  EXPECT_LT(hanging(walk, leftLeg).z, -0.3f);
  EXPECT_LT(hanging(walk, rightArm).z, -0.2f);
  EXPECT_GT(hanging(walk, leftArm).z, 0.2f);
  // Jump, once tucked: thighs up in front, arms raised above the shoulders and out to their side.
  const PoseInput jump{PoseClip::Jump, 0.9f, 0.9f, 0.0f};
  EXPECT_GT(hanging(jump, leftLeg).z, 0.8f);
  EXPECT_GT(hanging(jump, leftArm).y, 0.5f);
  EXPECT_LT(hanging(jump, leftArm).x, -0.2f);  // the left side is -x, as the skeleton is built
  EXPECT_GT(hanging(jump, rightArm).x, 0.2f);
  // Dance: both arms up.
  const PoseInput dance{PoseClip::Dance, 0.3f, 1.2f, 0.0f};
  EXPECT_GT(hanging(dance, leftArm).y, 0.3f);
  EXPECT_GT(hanging(dance, rightArm).y, 0.3f);
  // Uppercut: wound down and back first, then the right fist drives up in front at the blow; the
  // left arm guards in front the whole time.
  const PoseInput wind{PoseClip::UpperCut, 0.3f * 0.75f, 0.75f, 0.0f};
  const PoseInput blow{PoseClip::UpperCut, 0.47f * 0.75f, 0.75f, 0.0f};
  EXPECT_LT(hanging(wind, rightArm).y, hanging(blow, rightArm).y - 0.8f);
  EXPECT_GT(hanging(blow, rightArm).y, 0.2f);
  EXPECT_GT(hanging(blow, rightArm).z, 0.0f);
  for (const PoseInput& p : {wind, blow}) {
    EXPECT_GT(hanging(p, leftArm).z, 0.5f);
  }
  // Idle stays close to standing.
  const PoseInput idle{PoseClip::Idle, 0.4f, 1.6f, 0.3f};
  for (const BoneName b : {leftLeg, leftArm, BoneName{Bone::Head, 0}, BoneName{Bone::Spine1, 0}}) {
    EXPECT_GT(glm::dot(hanging(idle, b), Vec3(0, -1, 0)), 0.95f);
  }
  EXPECT_LT(std::abs(poseBone({Bone::Hips, 0}, idle).offset.y), 0.05f);
  // What the poses do not name stays as built.
  EXPECT_EQ(standing(walk, BoneName{}), Vec3(0, 1, 0));
  EXPECT_EQ(standing(PoseInput{PoseClip::None, 0.1f, 1.0f, 0.0f}, leftArm), Vec3(0, 1, 0));
}

TEST(Poses, LoopingClipsAreSmoothAcrossTheirWrap) {
  for (const PoseClip clip : {PoseClip::Idle, PoseClip::Walk, PoseClip::Dance}) {
    const float len = 1.0f;
    for (const BoneName b : {BoneName{Bone::UpLeg, 1}, BoneName{Bone::Arm, -1}, BoneName{Bone::Hips, 0}}) {
      const BonePose end = poseBone(b, {clip, len - 1e-4f, len, 0.0f});
      const BonePose start = poseBone(b, {clip, 0.0f, len, 0.0f});
      EXPECT_GT(std::abs(glm::dot(end.rotation, start.rotation)), 0.9999f) << int(clip);
      EXPECT_LT(glm::length(end.offset - start.offset), 1e-3f) << int(clip);
    }
  }
}

// Characters share the poses of a clip phase: the shared frame holds every bone's pose at the phase
// rounded to the table's step, which stays within a hair of the exact pose, and two characters at
// the same phase get the very same frame.
TEST(Poses, SharedFramesHoldEachBonesPoseAtTheRoundedPhase) {
  PoseTable table;
  struct Case {
    PoseClip clip;
    float time, length, seed;
  } cases[] = {{PoseClip::Walk, 0.37f, 0.8f, 0.3f},
               {PoseClip::Idle, 5.2f, 2.0f, 0.9f},
               {PoseClip::Dance, 0.799f, 0.8f, 0.0f},  // just before the wrap
               {PoseClip::Jump, 0.2f, 1.0f, 0.5f},
               {PoseClip::UpperCut, 3.0f, 0.6f, 0.1f}};  // past its end: held there
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.clip));
    const PoseInput in{c.clip, c.time, c.length, c.seed};
    const PoseTable::Frame& f = table.at(in);
    EXPECT_EQ(&table.at(PoseInput{c.clip, c.time + 1e-5f, c.length, c.seed}), &f) << "the same phase, the same frame";
    float phase = std::round(posePhase(in) * PoseTable::kSteps) / PoseTable::kSteps;
    if (poseLoops(c.clip)) {
      phase = fract(phase);
    }
    int slots = 0;
    for (int k = int(Bone::Hips); k <= int(Bone::Foot); ++k) {
      for (const float side : {0.0f, 1.0f, -1.0f}) {
        const BoneName b{Bone(k), side};
        const int slot = PoseTable::slotOf(b);
        if (slot < 0) {
          continue;
        }
        ++slots;
        const BonePose want = poseAt(b, c.clip, phase), got = f.bones[slot];
        EXPECT_EQ(got.rotation, want.rotation);
        EXPECT_EQ(got.offset, want.offset);
        const BonePose exact = poseBone(b, in);
        EXPECT_GT(std::abs(glm::dot(got.rotation, exact.rotation)), 0.999f);
      }
    }
    EXPECT_EQ(slots, PoseTable::kSlots) << "every decodable bone has its own slot";
  }
  EXPECT_EQ(PoseTable::slotOf(BoneName{}), -1);
  EXPECT_EQ(PoseTable::slotOf(boneOf("mixamorig:LeftHand")), PoseTable::slotOf(BoneName{Bone::Hand, -1.0f}));
  EXPECT_NE(PoseTable::slotOf(boneOf("mixamorig:LeftHand")), PoseTable::slotOf(boneOf("mixamorig:RightHand")));
}

// The templates name their bones and the drawing decodes them: on both sides every bone of a built
// character must reach a pose slot of its own, or that limb would be drawn unposed.
TEST(Poses, EveryBoneOfABuiltCharacterHasAPoseSlotOfItsOwn) {
  Engine engine{3};
  registerContent(engine);
  for (const char* make : {"PlayerChar1", "EnemyChar1", "PlayerChar0"}) {
    const Entity& c = engine.clone(*engine.findTemplate(make), Vec3(0.0f), identityRotation());
    std::set<int> slots;
    int bones = 0;
    std::function<void(const Entity&)> walk = [&](const Entity& e) {
      if (e.name().starts_with(skeleton::kPrefix)) {
        ++bones;
        const int slot = PoseTable::slotOf(boneOf(e.name()));
        EXPECT_GE(slot, 0) << make << ": " << e.name();
        slots.insert(slot);
      }
      for (const Entity* child : e.children()) {
        walk(*child);
      }
    };
    walk(c);
    EXPECT_EQ(bones, PoseTable::kSlots) << make;
    EXPECT_EQ(int(slots.size()), PoseTable::kSlots) << make << ": two bones share a slot";
  }
}

// A limb's side as the drawing reads it from its name is the side it is built on, so a pose that
// swings an arm outward swings it away from the body (read the other way round, the idle arms sank
// into the chest and the cheering ones crossed over the head).
TEST(Poses, LimbsSwingOutwardOnTheSideTheyAreBuilt) {
  Engine engine{3};
  registerContent(engine);
  const Entity& c = engine.clone(*engine.findTemplate("PlayerChar1"), Vec3(0.0f), identityRotation());
  int limbs = 0;
  std::function<void(const Entity&)> walk = [&](const Entity& e) {
    const BoneName b = boneOf(e.name());
    if (b.bone == Bone::Shoulder || b.bone == Bone::UpLeg) {
      ++limbs;
      EXPECT_EQ(b.side, e.localPosition().x > 0.0f ? 1.0f : -1.0f) << e.name();
    }
    if (b.bone == Bone::Arm) {
      for (const PoseClip clip : {PoseClip::Idle, PoseClip::Dance}) {
        const Vec3 hanging = poseAt(b, clip, 0.25f).rotation * Vec3(0.0f, -1.0f, 0.0f);
        EXPECT_GT(hanging.x * b.side, 0.0f) << e.name() << " in clip " << int(clip);
      }
    }
    for (const Entity* child : e.children()) {
      walk(*child);
    }
  };
  walk(c);
  EXPECT_EQ(limbs, 4);
}

// ---------------------------------------------------------------- effects and lines

TEST_F(SceneDrawFixture, APlayingEffectOnAShownEntityEmitsUntilStoppedHiddenOrGone) {
  Entity& a = engine.create("Confetti");
  a.setPosition(Vec3(0, 5, 0));
  auto& fx = a.add<ParticleEffect>("confetti", Vec4(1), true);
  Entity& b = engine.create("Idle");
  auto& quiet = b.add<ParticleEffect>("fireworks", Vec4(1), false);

  collect(0.1f);
  EXPECT_TRUE(draw.emitting(fx));
  EXPECT_FALSE(draw.emitting(quiet));
  EXPECT_GT(draw.particles().particles().size(), 0u);
  for (const auto& p : draw.particles().particles()) {
    EXPECT_LT(glm::length(p.position - Vec3(0, 5, 0)), 3.0f);
  }

  fx.stop();
  collect();
  EXPECT_FALSE(draw.emitting(fx));
  fx.play();
  collect();
  EXPECT_TRUE(draw.emitting(fx)) << "played again";
  a.setActive(false);
  collect();
  EXPECT_FALSE(draw.emitting(fx));
  a.setActive(true);
  collect();
  EXPECT_TRUE(draw.emitting(fx));
  quiet.play();
  collect();
  EXPECT_TRUE(draw.emitting(quiet));
}

TEST_F(SceneDrawFixture, ASceneLoadDropsEveryEffectOfTheOldScene) {
  registerContent(engine);
  engine.startScene(kSplashScene);
  Entity& a = engine.create("Fire");
  a.add<ParticleEffect>("fire", Vec4(1), true);
  collect(0.2f);
  ASSERT_GT(draw.particles().particles().size(), 0u);
  engine.startScene(kSplashScene);
  collect(0.0f);
  EXPECT_EQ(draw.particles().particles().size(), 0u);
}

// Every press lands on the entity named "Arc".
class PickArc final : public WorldSystem {
 public:
  explicit PickArc(Engine& e) : engine_(e) {}
  Entity* pick(Vec3, Vec3) override { return engine_.scene().findByName("Arc"); }

 private:
  Engine& engine_;
};

TEST_F(SceneDrawFixture, ALineRendererBecomesTheDottedArcReadableFromTheCamera) {
  engine.addSystem(std::make_unique<PickArc>(engine));
  Entity& cam = engine.create("Camera");
  cam.setPosition(Vec3(0, 0, -30));
  cam.add<Camera>(60.0f);
  engine.setScreenSize(Vec2(540, 960));
  Entity& e = engine.create("Arc");
  auto& line = e.add<LineRenderer>();
  line.width = 0.01f;
  line.setPositionCount(1);
  line.setPositions({Vec3(0)});
  engine.pointerPress(Vec2(270, 480));  // the arc shows only while its character is held
  engine.frame(1.0 / 60.0);
  collect();
  EXPECT_TRUE(frame.lines.empty()) << "one point is no line";
  line.setPositionCount(3);
  line.setPositions({Vec3(0), Vec3(0, 1, 1), Vec3(0, 1.5f, 2)});
  collect();
  ASSERT_EQ(frame.lines.size(), 1u);
  const SceneLine& l = frame.lines[0];
  EXPECT_EQ(l.points.size(), 3u);
  EXPECT_TRUE(l.style.dotted);
  // At 30 m with a 60 degree view 960 pixels tall, a pixel is about 3.6 cm.
  const float pixel = 2.0f * 30.0f * std::tan(glm::radians(30.0f)) / 960.0f;
  EXPECT_GE(l.style.width, 8.0f * pixel) << "a hair-thin arc is widened";
  EXPECT_LT(l.style.endWidth, l.style.width);
  EXPECT_GT(l.style.spacing, l.style.width) << "dots, not a smear";
  e.setActive(false);
  collect();
  EXPECT_TRUE(frame.lines.empty());
}

TEST_F(SceneDrawFixture, TheFallOutZoneGetsWaterAtItsTop) {
  Entity& zone = engine.create("FallOutZone");
  zone.setPosition(Vec3(0, -12, 0));
  zone.add<Collider>(ColliderShape::Box, Vec3(400, 4, 400), Vec3(0), true);
  collect();
  ASSERT_EQ(frame.instances.size(), 1u);
  EXPECT_EQ(frame.instances[0].mesh, render::Mesh::Quad);
  EXPECT_NEAR(frame.instances[0].model[3].y, -10.0f, 1e-4f);
  EXPECT_GE(glm::length(Vec3(frame.instances[0].model[0])), 400.0f);
}

// ---------------------------------------------------------------- UI

TEST_F(SceneDrawFixture, UiDrawsByLayerWithChildrenNeverBelowTheirParent) {
  auto node = [&](const char* name, Entity* parent, int layer) -> Entity& {
    Entity& e = engine.create(name, parent);
    e.add<UIRect>(Vec2(540, 960), Vec2(100, 100), layer);
    return e;
  };
  Entity& top = node("Top", nullptr, 5);
  node("TopChild", &top, 0);  // its own layer says 0; its parent's 5 wins
  Entity& bottom = node("Bottom", nullptr, 0);
  node("BottomChild", &bottom, 1);
  node("Middle", nullptr, 3);
  node("Later0", nullptr, 0);
  Entity& hidden = node("Hidden", nullptr, 9);
  hidden.setActive(false);
  engine.create("NoRect");

  std::vector<std::string> names;
  for (Entity* e : uiDrawOrder(engine.scene())) {
    names.push_back(e->name());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Bottom", "Later0", "BottomChild", "Middle", "Top", "TopChild"}));
}

TEST(SceneDrawUi, TheTopmostDrawnButtonIsTheOneThatTakesThePress) {
  test::Game game(3);
  game.run(0.1);
  auto check = [&](const char* when) {
    const Vec2 screen = game.engine.screenSize();
    const std::vector<Entity*> order = uiDrawOrder(game.scene());
    int pressable = 0;
    for (float y = 10; y < screen.y; y += 23) {
      for (float x = 10; x < screen.x; x += 23) {
        Entity* drawnTop = nullptr;
        for (Entity* e : order) {
          if (e->get<Button>() && e->get<UIRect>()->contains(Vec2(x, y), screen)) {
            drawnTop = e;
          }
        }
        if (drawnTop) {
          ++pressable;
        }
        EXPECT_EQ(drawnTop, game.engine.buttonAt(Vec2(x, y))) << when << " at " << x << "," << y;
      }
    }
    EXPECT_GT(pressable, 0) << when;
  };
  check("start screen");
  game.engine.clickButton("Settings");
  game.run(0.1);
  check("settings open");
}

}  // namespace
}  // namespace bb
