// The UI as the client draws it: every icon name the content gives a panel or a button draws, and a
// press lands on what is drawn while a dialog pops in.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/UiDraw.h"
#include "content/Looks.h"
#include "content/Tuning.h"
#include "flow/PauseMenu.h"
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

// The face of the one button drawn in `colour` (its outline is the colour darkened), in drawable
// pixels: centre and half size.
std::optional<Vec4> drawnFace(const render::Ui& ui, Vec4 colour) {
  const Vec3 outline = Vec3(colour) * 0.45f;
  for (const render::UiItem& it : ui.items()) {
    if (int(it.extra.x) == int(render::UiKind::Rect) && it.shape.y > 0.0f &&
        glm::length(Vec3(it.outline) - outline) < 1e-3f) {
      return Vec4(it.rect.x, it.rect.y, it.data.x, it.data.y);
    }
  }
  return std::nullopt;
}

struct PopCase {
  const char* name;
  Vec2 screen;
  double age;  // seconds of the real clock since the pause panel was first drawn
};

class PausePanelPresses : public ::testing::TestWithParam<PopCase> {};

// The panel pops in from about half size. Wherever RETRY is drawn at that moment, a press on its
// middle retries the level; a press just past its drawn top edge (inside the full-size layout of
// a popping panel) does not.
TEST_P(PausePanelPresses, LandOnRetryWhereItIsDrawn) {
  const PopCase& c = GetParam();
  test::Game g;
  g.engine.setScreenSize(c.screen);
  g.play();
  g.run(1.0);
  g.scene().first<PauseMenu>()->Pause();
  g.frame();
  ASSERT_TRUE(g.engine.paused());
  UiDraw draw;
  render::Ui ui;
  for (double t : {10.0, 10.0 + c.age}) {
    ui.begin(UiLayout::fit(c.screen), nullptr);
    draw.draw(g.engine, ui, t);
  }
  const std::optional<Vec4> face = drawnFace(ui, tuning::kButtonYellow);
  ASSERT_TRUE(face) << "no RETRY drawn";
  const uint64_t before = g.find("Canvas")->serial();

  const Vec2 above(face->x, face->y + face->w + 6.0f);
  g.engine.pointerPress(above);
  g.engine.pointerRelease(above);
  g.frames(2);
  ASSERT_NE(g.find("Canvas"), nullptr);
  EXPECT_EQ(g.find("Canvas")->serial(), before) << "a press beside the drawn RETRY retried";

  const Vec2 middle(face->x, face->y);
  g.engine.pointerPress(middle);
  g.engine.pointerRelease(middle);
  g.frames(2);
  ASSERT_NE(g.find("Canvas"), nullptr);
  EXPECT_NE(g.find("Canvas")->serial(), before) << "a press on the drawn RETRY did not reload the level";
}

INSTANTIATE_TEST_SUITE_P(UiDraw, PausePanelPresses,
                         ::testing::Values(PopCase{"phone_first_frame", {540, 960}, 0.0},
                                           PopCase{"phone_mid_pop", {540, 960}, 0.05},
                                           PopCase{"phone_settled", {540, 960}, 1.0},
                                           PopCase{"landscape_mid_pop", {1280, 720}, 0.03},
                                           PopCase{"tall_settled", {400, 1000}, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bb
