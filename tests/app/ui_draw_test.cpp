// The UI as the client draws it: every icon name the content gives a panel or a button draws, and a
// press lands on what is drawn while a dialog pops in (RETRY and the volume steps of the pause).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/UiDraw.h"
#include "content/Looks.h"
#include "content/Tuning.h"
#include "flow/PauseMenu.h"
#include "flow/Settings.h"
#include "flow/SettingsMenu.h"
#include "platform/UI.h"
#include "tests/support/Game.h"

namespace bb {
namespace {

TEST(UiDraw, EveryIconTheContentNamesIsDrawn) {
  for (const char* scene : {kSplashScene, kLevelScene}) {
    test::Game game(1, 60, scene);
    int named = 0;
    for (Entity* e : game.scene().entities()) {  // shown or not: every panel may be shown
      const Panel* p = e->get<Panel>();
      if (!p || p->icon.empty()) {
        continue;
      }
      ++named;
      const looks::PanelArt art = looks::panelArt(p->icon);
      EXPECT_NE(art.kind, looks::PanelArt::Kind::Unknown) << scene << ": " << e->name() << " names " << p->icon;
      if (e->get<Button>()) {
        EXPECT_TRUE(art.hasIcon) << scene << ": button " << e->name() << " names " << p->icon;
      }
    }
    EXPECT_GT(named, 0) << scene;
  }
  EXPECT_EQ(looks::panelArt("").kind, looks::PanelArt::Kind::Plain);
  EXPECT_EQ(looks::panelArt("no-such-icon").kind, looks::PanelArt::Kind::Unknown);
}

// The faces of the buttons drawn in `colour` (a button's outline is its face darkened), in drawable
// pixels: centre and half size, from the top of the screen down and left to right.
std::vector<Vec4> drawnFaces(const render::Ui& ui, Vec4 colour) {
  const Vec3 outline = Vec3(buttonFace(colour)) * 0.45f;
  std::vector<Vec4> out;
  for (const render::UiItem& it : ui.items()) {
    if (int(it.extra.x) == int(render::UiKind::Rect) && it.shape.y > 0.0f &&
        glm::length(Vec3(it.outline) - outline) < 1e-3f) {
      out.emplace_back(it.rect.x, it.rect.y, it.data.x, it.data.y);
    }
  }
  std::sort(out.begin(), out.end(), [](Vec4 a, Vec4 b) { return a.y != b.y ? a.y > b.y : a.x < b.x; });
  return out;
}
std::optional<Vec4> drawnFace(const render::Ui& ui, Vec4 colour) {
  const std::vector<Vec4> faces = drawnFaces(ui, colour);
  return faces.empty() ? std::nullopt : std::optional<Vec4>(faces.front());
}

struct PopCase {
  const char* name;
  Vec2 screen;
  double age;  // seconds of the real clock since the pause panel was first drawn
};

// A level paused on a screen of the case's shape, its UI drawn `age` into the pause panel's pop.
struct PausedLevel {
  test::Game g;
  UiDraw draw;
  render::Ui ui;
  Vec2 screen;
  double clock;
  explicit PausedLevel(const PopCase& c) : screen(c.screen), clock(10.0 + c.age) {
    g.engine.setScreenSize(c.screen);
    g.play();
    g.run(1.0);
    g.scene().first<PauseMenu>()->Pause();
    g.frame();
    redraw(10.0);
    redraw(clock);
  }
  void redraw(double t) {
    ui.begin(UiLayout::fit(screen), nullptr);
    draw.draw(g.engine, ui, t);
  }
  // A press and its release at `at`, drawable pixels, then the panel drawn again at the same moment.
  void press(Vec2 at) {
    g.engine.pointerPress(at);
    g.engine.pointerRelease(at);
    g.frames(2);
    redraw(clock);
  }
};

class PausePanelPresses : public ::testing::TestWithParam<PopCase> {};

// The panel pops in from about half size. Wherever RETRY is drawn at that moment, a press on its
// middle retries the level; a press just past its drawn top edge (inside the full-size layout of
// a popping panel) does not.
TEST_P(PausePanelPresses, LandOnRetryWhereItIsDrawn) {
  PausedLevel p(GetParam());
  test::Game& g = p.g;
  ASSERT_TRUE(g.engine.paused());
  const std::optional<Vec4> face = drawnFace(p.ui, tuning::kButtonYellow);
  ASSERT_TRUE(face) << "no RETRY drawn";
  const uint64_t before = g.find("Canvas")->serial();

  p.press(Vec2(face->x, face->y + face->w + 6.0f));
  ASSERT_NE(g.find("Canvas"), nullptr);
  EXPECT_EQ(g.find("Canvas")->serial(), before) << "a press beside the drawn RETRY retried";

  p.press(Vec2(face->x, face->y));
  ASSERT_NE(g.find("Canvas"), nullptr);
  EXPECT_NE(g.find("Canvas")->serial(), before) << "a press on the drawn RETRY did not reload the level";
}

const PopCase kPopCases[] = {{"phone_first_frame", {540, 960}, 0.0},
                             {"phone_mid_pop", {540, 960}, 0.05},
                             {"phone_settled", {540, 960}, 1.0},
                             {"landscape_mid_pop", {1280, 720}, 0.03},
                             {"tall_settled", {400, 1000}, 1.0}};
INSTANTIATE_TEST_SUITE_P(UiDraw, PausePanelPresses, ::testing::ValuesIn(kPopCases),
                         [](const auto& info) { return std::string(info.param.name); });

class PauseVolumePresses : public ::testing::TestWithParam<PopCase> {};

// The pause panel's two volume rows, a step down and a step up each: a press on the middle of each
// drawn step moves its volume by a step and the panel's level shows it; a press in the gap beside
// the step (inside the full-size layout while the panel pops) moves nothing.
TEST_P(PauseVolumePresses, StepTheirVolumeWhereTheyAreDrawn) {
  PausedLevel p(GetParam());
  test::Game& g = p.g;
  ASSERT_TRUE(g.engine.paused());
  // The square dark faces: the play screen's wide ones lie under the panel.
  std::vector<Vec4> steps = drawnFaces(p.ui, tuning::kPanelDark);
  std::erase_if(steps, [](Vec4 f) { return std::abs(f.z - f.w) > 0.5f; });
  ASSERT_EQ(steps.size(), 4u) << "music down, music up, effects down, effects up";
  PlayerSettings& s = g.engine.state<PlayerSettings>();
  const SettingsMenu& menu = *g.scene().first<SettingsMenu>();
  const struct {
    int* volume;
    int step;
    const Ref<Slider>* level;
  } rows[] = {{&s.musicVolume, -1, &menu.pauseMusicValue},
              {&s.musicVolume, 1, &menu.pauseMusicValue},
              {&s.effectsVolume, -1, &menu.pauseEffectsValue},
              {&s.effectsVolume, 1, &menu.pauseEffectsValue}};
  for (size_t k = 0; k < std::size(rows); ++k) {
    const Vec4 face = steps[k];
    const int before = *rows[k].volume;
    // The gap between the step and the level's track, on the side towards the middle of the row.
    const float inward = rows[k].step < 0 ? 1.0f : -1.0f;
    p.press(Vec2(face.x + inward * (face.z + 4.0f), face.y));
    EXPECT_EQ(*rows[k].volume, before) << "row " << k << ": a press beside the drawn step stepped";
    p.press(Vec2(face.x, face.y));
    EXPECT_EQ(*rows[k].volume, std::clamp(before + rows[k].step * PlayerSettings::kVolumeStep, 0, 100)) << "row " << k;
    ASSERT_NE(rows[k].level->get(), nullptr);
    EXPECT_EQ(rows[k].level->get()->value(), float(*rows[k].volume)) << "row " << k << ": the level shows it";
  }
  EXPECT_TRUE(g.engine.paused()) << "stepping a volume keeps the pause";
}

INSTANTIATE_TEST_SUITE_P(UiDraw, PauseVolumePresses, ::testing::ValuesIn(kPopCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bb
