// What the client draws over the world: each board kind's badge, the crowd counter against the crowd
// the game really built, the arc only under a held press, and the play camera's framing on the
// window shapes a player uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/SceneDraw.h"
#include "content/CourseTuning.h"
#include "content/Layout.h"
#include "flow/EffectEvents.h"
#include "platform/Camera.h"
#include "platform/UI.h"
#include "platform/render/Font.h"
#include "tests/support/Game.h"

namespace bb {
namespace {

const Camera& playCamera(test::Game& g) {
  const Camera* cam = g.scene().first<Camera>();
  EXPECT_NE(cam, nullptr);
  return *cam;
}

Vec2 onScreen(test::Game& g, Vec3 world) {
  Vec2 px(-1e6f);
  EXPECT_TRUE(playCamera(g).worldToScreen(world, g.engine.screenSize(), px));
  return px;
}

// ---------------------------------------------------------------- boards

TEST(WorldHudBoards, EachKindSaysWhatItDoesAndAPlainBoardSaysNothing) {
  struct Case {
    const char* board;
    const char* sign;  // "" for none
  };
  const Case cases[] = {
      {"Tahta", ""},      {"Tahta2x", "2X"},      {"TahtaBig", "BIG"},      {"TahtaPowerUp", "POWER"},
      {"EnemyTahta", ""}, {"EnemyTahta2x", "2X"}, {"EnemyTahtaBig", "BIG"}, {"EnemyTahtaPowerUp", "POWER"},
  };
  for (const Case& c : cases) {
    test::Game g;
    // Only the board under test stands in the level.
    g.frame();
    for (WorldLabel* l : g.scene().componentsOf<WorldLabel>()) {
      g.engine.destroy(&l->entity());
    }
    g.frame();
    const Template* t = g.engine.findTemplate(c.board);
    ASSERT_NE(t, nullptr) << c.board;
    Entity& board = g.engine.clone(*t, Vec3(0.0f, 0.0f, -20.0f), identityRotation());
    WorldHud hud;
    hud.update(g.engine, 1.0f / 60.0f);
    std::vector<std::string> signs;
    Vec2 at(0.0f);
    for (const HudItem& it : hud.items(g.engine)) {
      if (it.kind == HudItem::Kind::Sign) {
        signs.push_back(it.text);
        at = it.at;
      }
    }
    if (!*c.sign) {
      EXPECT_TRUE(signs.empty()) << c.board << " shows " << (signs.empty() ? "" : signs[0]);
      continue;
    }
    ASSERT_EQ(signs.size(), 1u) << c.board;
    EXPECT_EQ(signs[0], c.sign) << c.board;
    // Over its own board, and big enough to read on a phone.
    const UiLayout m = UiLayout::fit(g.engine.screenSize());
    const Vec2 boardAt = (onScreen(g, board.position()) - m.offset) / m.scale;
    EXPECT_NEAR(at.x, boardAt.x, 5.0f) << c.board;
    EXPECT_GT(at.y, boardAt.y) << c.board << ": the badge stands over the board";
  }
}

TEST(WorldHudBoards, TheTwoOfTheDoublingBoardReadsAsATwoFromThePlayCamera) {
  for (const char* name : {"Tahta2x", "EnemyTahta2x"}) {
    test::Game g;
    Entity& board = g.engine.clone(*g.engine.findTemplate(name), Vec3(0.0f, 0.0f, -20.0f), identityRotation());
    auto screen = [&](const char* part) {
      const Entity* e = board.child(part);
      EXPECT_NE(e, nullptr) << part;
      return e ? onScreen(g, e->position()) : Vec2(0.0f);
    };
    const Vec2 upper = screen("TwoUpper"), lower = screen("TwoLower"), cross = screen("CrossA");
    // A "2": its upright at the top on the right, at the bottom on the left; then the "X".
    EXPECT_GT(upper.x, lower.x) << name << ": the two is mirrored";
    EXPECT_GT(upper.y, lower.y) << name << ": the two is upside down";
    EXPECT_GT(cross.x, upper.x) << name << ": the X stands before the two";
  }
}

// ---------------------------------------------------------------- crowd counter

int badgeOf(const WorldHud& hud, const Engine& engine, bool player) {
  for (const HudItem& it : hud.items(engine)) {
    if (it.kind == HudItem::Kind::Badge && (it.color.b > it.color.r) == player) {
      return std::stoi(it.text);
    }
  }
  return -1;
}

// Characters on the player's side that ride on the leader, found from each character upward.
int ridersOf(const Scene& scene, const Entity& leader) {
  int n = 0;
  for (const Entity* e : scene.entities()) {
    if (e == &leader || e->destroyPending() || e->tag() != "PlayerFighter") {
      continue;
    }
    for (const Entity* p = e->parent(); p; p = p->parent()) {
      if (p == &leader) {
        ++n;
        break;
      }
    }
  }
  return n;
}

TEST(WorldHudCrowd, TheCounterShowsTheCrowdOnThePadAndInFlightAndBumpsAtAGate) {
  test::Game g(11);  // a level whose middle board doubles
  WorldHud hud;
  auto step = [&] {
    g.frame();
    hud.update(g.engine, float(g.dt));
  };
  g.frame();  // the menu starts first, or its start would undo Play
  g.play();
  int seen = 0;
  for (int k = 0; k < 60 * 9; ++k) {
    step();
    if (Entity* leader = g.scene().findWithTag("Player")) {
      const int badge = badgeOf(hud, g.engine, true);
      ASSERT_EQ(badge, 1 + ridersOf(g.scene(), *leader)) << "on the pad at " << g.engine.time().time << " s";
      seen = std::max(seen, badge);
    }
  }
  EXPECT_EQ(seen, 6) << "a full crowd is the launch character and five";

  // Launch straight down the middle.
  Entity* launcher = g.scene().findWithTag("Player");
  ASSERT_NE(launcher, nullptr);
  const Vec2 at = onScreen(g, launcher->position());
  g.engine.pointerPress(at);
  step();
  g.engine.pointerMove(at + Vec2(0.0f, -230.0f));
  for (int k = 0; k < 20; ++k) {
    step();
  }
  g.engine.pointerRelease(at + Vec2(0.0f, -230.0f));
  int doubled = 0;
  uint64_t read = g.engine.state<EffectLog>().end();
  for (int k = 0; k < 60 * 3; ++k) {
    step();
    for (const EffectEvent& e : g.engine.state<EffectLog>().since(read)) {
      if (e.player && e.effect == Effect::Doubled) {
        doubled += e.added;
        EXPECT_EQ(e.added, 6) << "a gate adds i + 1 after a full sequence";
      }
    }
    if (Entity* flyer = g.scene().findWithTag("Player2")) {
      ASSERT_EQ(badgeOf(hud, g.engine, true), 1 + ridersOf(g.scene(), *flyer))
          << "in flight at " << g.engine.time().time;
    }
  }
  EXPECT_GT(doubled, 0) << "the flight met no gate; the test proves little";
}

// The ring's tally counts the fighters in the ring, each side in words: not a crowd still riding its
// leader (it carries the fighter's tag already), nor one knocked out this frame.
TEST(WorldHudRing, TheTallyCountsEachSidesFightersInTheRing) {
  test::Game g(3);
  g.frame();
  const Template* t = g.engine.findTemplate("PlayerChar1");
  ASSERT_NE(t, nullptr);
  const auto fighter = [&](const char* tag, Vec3 at, Entity* rides = nullptr) -> Entity& {
    Entity& e = g.engine.clone(*t, at, identityRotation());
    e.setTag(tag);
    if (rides) {
      e.setParent(rides);
    }
    return e;
  };
  fighter("PlayerFighter", Vec3(-1, 2, 0));
  fighter("PlayerFighter", Vec3(1, 2, 0));
  fighter("PlayerFighter", Vec3(0, 3, -26), &fighter("Player", Vec3(0, 3, -26)));  // on the pad
  fighter("EnemyFighter", Vec3(0, 2, 2));
  g.engine.destroy(&fighter("EnemyFighter", Vec3(0, 2, 3)));
  WorldHud hud;
  hud.update(g.engine, float(g.dt));
  const auto tally = [&]() -> HudItem {
    for (const HudItem& it : hud.items(g.engine)) {
      if (it.kind == HudItem::Kind::Tally) {
        return it;
      }
    }
    return {};
  };
  const HudItem shown = tally();
  EXPECT_EQ(shown.text, "YOU 2");
  EXPECT_EQ(shown.sub, "1 CPU");
  const UiLayout m = UiLayout::fit(g.engine.screenSize());
  const Vec2 ring = (onScreen(g, Vec3(0.0f)) - m.offset) / m.scale;
  EXPECT_LT(shown.at.y, ring.y) << "under the fight, on the ring's near side";
  EXPECT_TRUE(shown.own) << "never left out for another label";

  // The end shot comes close to the ring: the count may grow a little, not across the screen.
  Camera* cam = g.engine.scene().first<Camera>();
  ASSERT_NE(cam, nullptr);
  cam->shotOffset = Vec3(0.0f, -8.0f, 28.0f);
  cam->shotZoom = 0.8f;
  hud.update(g.engine, float(g.dt));
  const HudItem close = tally();
  EXPECT_GT(close.size, 0.0f);
  EXPECT_LE(close.size, 1.4f * shown.size) << "grown from " << shown.size;
}

// ---------------------------------------------------------------- arc

TEST(WorldHudArc, TheArcShowsOnlyUnderAHeldPressOnTheLaunchCharacter) {
  test::Game g(11);
  SceneDraw draw;
  SceneFrame frame;
  g.frame();  // the menu starts first, or its start would undo Play
  g.play();
  g.run(1.0);
  Entity* launcher = g.scene().findWithTag("Player");
  ASSERT_NE(launcher, nullptr);
  const Vec2 at = onScreen(g, launcher->position());
  auto look = [&] {
    g.frame();
    draw.collect(g.engine, float(g.dt), frame);
    return frame.lines.size();
  };
  // A press beside it, on the empty pad, drags no arc.
  g.engine.pointerPress(at + Vec2(0.0f, -120.0f));
  look();
  g.engine.pointerMove(at + Vec2(0.0f, -300.0f));
  EXPECT_EQ(look(), 0u) << "a press that missed the launch character drew an arc";
  g.engine.pointerRelease(at + Vec2(0.0f, -300.0f));
  look();
  // On it: the arc while held, gone on the frame of the release.
  g.engine.pointerPress(at);
  look();
  g.engine.pointerMove(at + Vec2(0.0f, -200.0f));
  EXPECT_EQ(look(), 1u);
  g.engine.pointerRelease(at + Vec2(0.0f, -200.0f));
  EXPECT_EQ(look(), 0u) << "the arc stayed after the release";
}

// ---------------------------------------------------------------- start screen

TEST(StartScreen, PlayLeavesThePadClearTheHandIsOnTopAndTheSettingsCoverTheHints) {
  test::Game g;
  g.run(0.5);
  Entity* play = g.find("Play");
  Entity* hand = g.find("Tutorial");
  ASSERT_TRUE(play && hand);
  // The pad's top, from the play camera, lies clear of PLAY.
  const UiLayout m = UiLayout::fit(g.engine.screenSize());
  const UIRect& r = *play->get<UIRect>();
  for (const float x : {-2.5f, 0.0f, 2.5f}) {
    for (const float z : {-29.0f, -26.5f, -24.0f}) {
      const Vec2 at = (onScreen(g, Vec3(x, 0.6f, z)) - m.offset) / m.scale;
      EXPECT_GT(std::abs(at.y - r.center.y), 0.5f * r.size.y) << "PLAY covers the pad at " << x << "," << z;
    }
  }
  const std::vector<Entity*> order = uiDrawOrder(g.scene());
  const auto place = [&](const Entity* e) { return std::find(order.begin(), order.end(), e) - order.begin(); };
  EXPECT_GT(place(hand), place(play)) << "the hand is drawn under the button it taps";
  EXPECT_EQ(g.find("DragHint"), nullptr) << "the drag hint shows before there is anything to drag";

  g.menu().Settings();
  g.frame();
  EXPECT_EQ(g.find("Tutorial"), nullptr) << "the hint shows through the settings";
  EXPECT_EQ(g.find("TutorialText"), nullptr);
  g.menu().SettingsClose();
  g.frame();
  EXPECT_NE(g.find("Tutorial"), nullptr);
}

// ---------------------------------------------------------------- text

TEST(UiText, TheWholeScreenDrawsWithoutNarrowingAnOutlineOnSmallWindows) {
  const render::FontLookup found = render::findFont(std::getenv(render::kFontEnvVar), render::defaultFontPaths());
  if (found.path.empty()) {
    GTEST_SKIP() << found.error;
  }
  render::FontAtlas font;
  std::string error;
  ASSERT_TRUE(font.load(found.path, error)) << error;
  test::Game g(11);
  g.frame();
  g.play();
  SceneDraw draw;
  SceneFrame frame;
  WorldHud hud;
  for (const Vec2 size : {Vec2(540, 960), Vec2(400, 1000), Vec2(1280, 720)}) {
    g.engine.setScreenSize(size);
    for (int k = 0; k < 4; ++k) {
      g.run(2.0);  // the start screen, the filling pad, the hints, the counters
      render::Ui ui;
      ui.diagnostics().setEcho(false);
      ui.begin(UiLayout::fit(size.x, size.y), &font);
      draw.collect(g.engine, 1.0f / 60.0f, frame);
      hud.update(g.engine, 1.0f / 60.0f);
      hud.draw(g.engine, ui);
      draw.drawUi(g.engine, ui);
      EXPECT_EQ(ui.diagnostics().count(), 0) << size.x << "x" << size.y << ": " << ui.diagnostics().last();
    }
  }
}

// ---------------------------------------------------------------- framing

TEST(PlayCameraFraming, TheRingBoardsAndPadAreInViewOnEveryWindowShape) {
  const Vec2 sizes[] = {{540, 960}, {1080, 1920}, {1000, 1000}, {1280, 720}, {400, 1000}};
  for (const Vec2 size : sizes) {
    test::Game g;
    g.engine.setScreenSize(size);
    const Camera& cam = playCamera(g);
    std::vector<Vec3> corners;
    const float ring = layout::kRingHalf, boardX = layout::kPlayerRightSlot.x + 0.5f * tuning::kBoardSize.x;
    for (const float x : {-ring, ring}) {
      for (const float z : {-ring, ring}) {
        corners.push_back(Vec3(x, layout::kRingTop, z));  // the ring's floor
      }
    }
    for (const float x : {-boardX, boardX}) {
      // the outer boards' near and far corners
      for (const float z : {-0.45f * tuning::kBoardSize.z, 0.45f * tuning::kBoardSize.z}) {
        corners.push_back(Vec3(x, 0.25f, layout::kPlayerSlotZ + z));
      }
    }
    corners.push_back(Vec3(0.0f, 0.0f, -29.0f));  // the pad's near edge
    for (const Vec3 c : corners) {
      Vec2 px;
      ASSERT_TRUE(cam.worldToScreen(c, size, px));
      EXPECT_GT(px.x, 0.0f) << size.x << "x" << size.y << " cuts off " << c.x << "," << c.z;
      EXPECT_LT(px.x, size.x) << size.x << "x" << size.y << " cuts off " << c.x << "," << c.z;
      EXPECT_GT(px.y, 0.0f) << size.x << "x" << size.y << " cuts off " << c.x << "," << c.z;
      EXPECT_LT(px.y, size.y) << size.x << "x" << size.y << " cuts off " << c.x << "," << c.z;
    }
    // The phone's shape keeps the lens the game was laid out for, so the drag feels the same.
    if (size.x * 16.0f == size.y * 9.0f) {
      EXPECT_NEAR(cam.fovFor(size), cam.fov, 1.5f) << "fits at " << cam.fovFor(size);
    }
  }
}

}  // namespace
}  // namespace bb
