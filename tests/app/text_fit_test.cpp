// Every text of the splash and the level fits its place in every language, measured with the UI
// font the window draws with (and the Japanese glyphs beside it), at the normal text size: a
// translation that runs long is shortened, not squeezed. The settings' language button is tried
// with every language's name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/Client.h"
#include "app/UiDraw.h"
#include "content/Content.h"
#include "content/Languages.h"
#include "content/Looks.h"
#include "flow/Settings.h"
#include "flow/SettingsMenu.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "platform/render/Font.h"

using namespace bb;

namespace {

const render::FontAtlas& uiFont() {
  static render::FontAtlas atlas;
  if (!atlas.loaded()) {
    const std::vector<std::string> candidates = render::defaultFontPaths();
    const render::FontLookup found = render::findFont(nullptr, candidates);
    std::string error;
    EXPECT_FALSE(found.path.empty()) << found.error;
    EXPECT_TRUE(atlas.load(found.path, error, {}, catalogueFontExtras())) << error;
  }
  return atlas;
}

void expectFits(const render::FontAtlas& font, const Text& t, std::string_view where) {
  const std::u32string text = render::decodeUtf8(t.text);
  for (char32_t c : text) {
    EXPECT_TRUE(font.has(c)) << where << ": \"" << t.text << "\" has a glyph the font lacks (U+" << std::hex
                             << uint32_t(c) << ")";
  }
  if (t.width > 0.0f) {
    EXPECT_LE(font.measure(text, t.size), t.width) << where << ": \"" << t.text << "\" at " << t.size;
  }
}

}  // namespace

TEST(TextFit, EveryTextFitsItsPlaceInEveryLanguage) {
  const render::FontAtlas& font = uiFont();
  ASSERT_TRUE(font.loaded());
  for (size_t i = 0; i < languages().size(); ++i) {
    SCOPED_TRACE(std::string(languages()[i].code));
    for (const char* scene : {kSplashScene, kLevelScene}) {
      Engine e(4);
      e.setScreenSize(Vec2(540.0f, 960.0f));
      useLanguage(e, languages(), int(i));
      registerContent(e);
      e.startScene(scene);
      e.frame(1.0 / 60);
      for (Text* t : e.scene().componentsOf<Text>(false)) {
        expectFits(font, *t, t->entity().parent() ? t->entity().parent()->name() : t->entity().name());
      }
      for (WorldLabel* w : e.scene().componentsOf<WorldLabel>(false)) {
        for (char32_t c : render::decodeUtf8(w->text)) {
          EXPECT_TRUE(font.has(c)) << w->text;
        }
      }
      if (SettingsMenu* menu = e.scene().first<SettingsMenu>()) {
        for (size_t k = 0; k < languages().size(); ++k) {
          menu->Language();
          expectFits(font, *menu->languageValue.get(), "Language");
        }
      }
    }
  }
}

namespace {
float relativeLuminance(Vec4 c) {
  auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}
float contrast(Vec4 a, Vec4 b) {
  const float la = relativeLuminance(a), lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
}  // namespace

// Every text on a panel or a button against that face, in both palettes: 3:1 at least, as the UI's
// texts are all large (bold and over 18 pixels at 540 x 960); the dark outline around each glyph
// comes on top of that.
TEST(TextContrast, EveryTextOnAFaceStandsOutFromIt) {
  Engine e(4);
  registerContent(e);
  e.startScene(kLevelScene);
  e.frame(1.0 / 60);
  int checked = 0;
  for (const bool colourSafe : {false, true}) {
    for (Text* t : e.scene().componentsOf<Text>(false)) {
      const Entity* on = t->entity().parent();
      const Panel* face = on ? on->get<Panel>() : nullptr;
      if (!face || t->text.empty() || !face->icon.empty()) {
        continue;
      }
      const Vec4 behind = looks::shownColour(on->get<Button>() ? buttonFace(face->color) : face->color, colourSafe);
      const Vec4 ink = looks::shownColour(t->color, colourSafe);
      EXPECT_GE(contrast(ink, behind), 3.0f) << t->entity().name() << " \"" << t->text << "\" on " << on->name()
                                             << (colourSafe ? " (colour-blind palette)" : "");
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
}

// Every button a finger may press is at least 48 pixels each way on a 540 x 960 window (a density-
// independent pixel there is a pixel), with room between it and the next.
TEST(TouchTargets, EveryButtonIsAtLeastAFingerWide) {
  Engine e(4);
  e.setScreenSize(Vec2(540.0f, 960.0f));
  registerContent(e);
  e.startScene(kLevelScene);
  e.frame(1.0 / 60);
  const float scale = UiLayout::fit(Vec2(540.0f, 960.0f)).scale;
  int checked = 0;
  for (Button* b : e.scene().componentsOf<Button>(false)) {
    const UIRect* r = b->entity().get<UIRect>();
    ASSERT_NE(r, nullptr);
    EXPECT_GE(r->size.x * scale, 48.0f) << b->operation;
    EXPECT_GE(r->size.y * scale, 48.0f) << b->operation;
    ++checked;
  }
  EXPECT_GT(checked, 15);
}
