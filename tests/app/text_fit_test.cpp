// Every text of the splash and the level fits its place in every language, measured with the UI
// font the window draws with (and the Japanese glyphs beside it), at the normal text size: a
// translation that runs long is shortened, not squeezed. The settings' language button is tried
// with every language's name. Each language's texts are also in the page's atlas of that language
// alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Client.h"
#include "app/LabelLayout.h"
#include "app/UiDraw.h"
#include "content/Content.h"
#include "content/Languages.h"
#include "content/Looks.h"
#include "flow/Settings.h"
#include "flow/SettingsMenu.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "platform/UiLayout.h"
#include "platform/render/Font.h"
#include "ring/RingBar.h"
#include "tests/support/Game.h"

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

// The glyphs the page's atlas of one language holds (it bakes that language's alone).
std::u32string oneLanguageGlyphs(std::string_view code) {
  std::u32string g = render::defaultGlyphs() + catalogueFontExtras(code).glyphs;
  std::sort(g.begin(), g.end());
  return g;
}

void expectFits(const render::FontAtlas& font, const Text& t, std::string_view where,
                const std::u32string& ownGlyphs = {}) {
  const std::u32string text = render::decodeUtf8(t.text);
  for (char32_t c : text) {
    EXPECT_TRUE(font.has(c)) << where << ": \"" << t.text << "\" has a glyph the font lacks (U+" << std::hex
                             << uint32_t(c) << ")";
    EXPECT_TRUE(ownGlyphs.empty() || std::binary_search(ownGlyphs.begin(), ownGlyphs.end(), c))
        << where << ": \"" << t.text << "\" has a glyph its language's own atlas lacks (U+" << std::hex << uint32_t(c)
        << ")";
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
    const std::u32string own = oneLanguageGlyphs(languages()[i].code);
    for (const char* scene : {kSplashScene, kLevelScene}) {
      Engine e(4);
      e.setScreenSize(Vec2(540.0f, 960.0f));
      useLanguage(e, languages(), int(i));
      registerContent(e);
      e.startScene(scene);
      e.frame(1.0 / 60);
      for (Text* t : e.scene().componentsOf<Text>(false)) {
        expectFits(font, *t, t->entity().parent() ? t->entity().parent()->name() : t->entity().name(), own);
      }
      for (WorldLabel* w : e.scene().componentsOf<WorldLabel>(false)) {
        for (char32_t c : render::decodeUtf8(w->text)) {
          EXPECT_TRUE(font.has(c)) << w->text;
        }
      }
      if (SettingsMenu* menu = e.scene().first<SettingsMenu>()) {
        for (size_t k = 0; k < languages().size(); ++k) {
          menu->Language();
          expectFits(font, *menu->languageValue.get(), "Language", own);  // every name, in any language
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

namespace {

// The screens a player sees at once, each opened from a fresh level as a player would: by the
// buttons' own operations.
void pressOperation(test::Game& g, std::string_view op) {
  for (Button* b : g.scene().componentsOf<Button>()) {
    if (b->operation == op && b->entity().activeInHierarchy()) {
      b->press();
      return;
    }
  }
  ADD_FAILURE() << "no shown button does " << op;
}
struct PlayerScreen {
  const char* name;
  void (*open)(test::Game&);
};
const PlayerScreen kPlayerScreens[] = {
    {"start", [](test::Game&) {}},
    {"settings", [](test::Game& g) { pressOperation(g, "Settings"); }},
    {"levels", [](test::Game& g) { pressOperation(g, "Levels"); }},
    {"looks", [](test::Game& g) { pressOperation(g, "Looks"); }},
    {"play",
     [](test::Game& g) {
       g.play();
       g.run(1.0);  // the title has slid away
     }},
    {"pause",
     [](test::Game& g) {
       g.play();
       g.run(1.0);
       pressOperation(g, "Pause");
     }},
    {"won",
     [](test::Game& g) {
       g.play();
       RingBar& bar = *g.scene().first<RingBar>();
       bar.mavıcan = 200;
       bar.kırmızıcan = -100;
       EXPECT_TRUE(g.runUntil([&] { return g.find("NextLevelPanel") != nullptr; }, 10.0));
     }},
    {"lost",
     [](test::Game& g) {
       g.play();
       RingBar& bar = *g.scene().first<RingBar>();
       bar.kırmızıcan = 200;
       bar.mavıcan = -100;
       EXPECT_TRUE(g.runUntil([&] { return g.find("GameOverPanel") != nullptr; }, 10.0));
     }},
};

// A shown widget's box on a 540 x 960 window, in its pixels.
LabelRect shownBox(const Entity& e, Vec2 screen) {
  const UIRect& r = *e.get<UIRect>();
  const UiLayout m = UiLayout::fit(screen);
  return LabelRect::around(m.toPixels(r.placedCenter(screen)), r.shownSize() * m.scale);
}
float apart(const LabelRect& a, const LabelRect& b) {
  return std::max(std::max(a.min.x - b.max.x, b.min.x - a.max.x), std::max(a.min.y - b.max.y, b.min.y - a.max.y));
}
bool within(const Entity& e, const Entity& of) {
  for (const Entity* p = &e; p; p = p->parent()) {
    if (p == &of) {
      return true;
    }
  }
  return false;
}

class OnEveryScreen : public ::testing::TestWithParam<PlayerScreen> {};

// Every two buttons shown together are 8 pixels apart at least (a density-independent pixel at
// 540 x 960), so a finger meant for one never takes the other; and every text, at the normal and
// the largest text size, measured with the font, stays inside its button and clear of every other
// text and button. In every language.
TEST_P(OnEveryScreen, ButtonsHaveRoomBetweenThemAndTextsKeepToTheirPlaces) {
  const render::FontAtlas& font = uiFont();
  ASSERT_TRUE(font.loaded());
  const Vec2 screen(540.0f, 960.0f);
  const float pixel = UiLayout::fit(screen).scale;
  constexpr float kApart = 8.0f, kSlack = 1.0f;
  for (size_t lang = 0; lang < languages().size(); ++lang) {
    for (const int textScale : {PlayerSettings::kTextScales[0], std::end(PlayerSettings::kTextScales)[-1]}) {
      SCOPED_TRACE(std::string(languages()[lang].code) + " at " + std::to_string(textScale) + "%");
      test::Game g(4);
      g.engine.setScreenSize(screen);
      useLanguage(g.engine, languages(), int(lang));
      g.engine.state<PlayerSettings>().textScale = textScale;
      g.frame();
      GetParam().open(g);
      g.frames(2);
      // What the topmost dialog covers is out of sight behind it.
      const std::vector<Entity*> order = uiDrawOrder(g.scene());
      size_t dialog = 0;
      for (size_t k = 0; k < order.size(); ++k) {
        dialog = isModalPanel(*order[k]) ? k + 1 : dialog;
      }
      const auto hidden = [&](const Entity& e) {
        const auto at = std::find(order.begin(), order.end(), &e);
        if (dialog == 0 || at == order.end() || size_t(at - order.begin()) >= dialog - 1) {
          return false;
        }
        const LabelRect d = shownBox(*order[dialog - 1], screen), box = shownBox(e, screen);
        return box.min.x >= d.min.x && box.min.y >= d.min.y && box.max.x <= d.max.x && box.max.y <= d.max.y;
      };
      std::vector<Entity*> buttons;
      for (Button* b : g.scene().componentsOf<Button>()) {
        if (b->entity().activeInHierarchy() && !hidden(b->entity())) {
          buttons.push_back(&b->entity());
        }
      }
      ASSERT_FALSE(buttons.empty());
      for (size_t i = 0; i < buttons.size(); ++i) {
        for (size_t j = i + 1; j < buttons.size(); ++j) {
          EXPECT_GE(apart(shownBox(*buttons[i], screen), shownBox(*buttons[j], screen)), kApart)
              << buttons[i]->name() << " and " << buttons[j]->name();
        }
      }
      struct Drawn {
        const Text* text;
        LabelRect box;
      };
      std::vector<Drawn> texts;
      for (Text* t : g.scene().componentsOf<Text>()) {
        if (t->text.empty() || !t->entity().activeInHierarchy() || hidden(t->entity())) {
          continue;
        }
        const std::u32string s = render::decodeUtf8(t->text);
        const float size = fittedTextSize(*t, float(textScale) / 100.0f, [&](float z) { return font.measure(s, z); });
        const UIRect& r = *t->entity().get<UIRect>();
        const Vec2 centre = UiLayout::fit(screen).toPixels(r.placedCenter(screen));
        texts.push_back({t, LabelRect::around(centre, Vec2(font.measure(s, size), size) * pixel)});
      }
      for (size_t i = 0; i < texts.size(); ++i) {
        const Entity& owner = texts[i].text->entity();
        for (const Entity* b : buttons) {
          const LabelRect face = shownBox(*b, screen);
          if (within(owner, *b)) {
            const Vec2 out = glm::max(face.min - texts[i].box.min, texts[i].box.max - face.max);
            EXPECT_LE(std::max(out.x, out.y), kSlack) << "\"" << texts[i].text->text << "\" runs off " << b->name();
          } else {
            EXPECT_LE(texts[i].box.overlap(face), kSlack) << "\"" << texts[i].text->text << "\" covers " << b->name();
          }
        }
        for (size_t j = i + 1; j < texts.size(); ++j) {
          EXPECT_LE(texts[i].box.overlap(texts[j].box), kSlack)
              << "\"" << texts[i].text->text << "\" and \"" << texts[j].text->text << "\"";
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(TouchTargets, OnEveryScreen, ::testing::ValuesIn(kPlayerScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
