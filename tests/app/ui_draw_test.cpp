// The UI as the client draws it: every icon name the content gives a panel or a button draws.
#include <gtest/gtest.h>

#include "app/UiDraw.h"
#include "content/Looks.h"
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

}  // namespace
}  // namespace bb
