// World labels laid out on the screen: a pile of labels spreads out with the first-ranked kept in
// its place, widgets of the UI are kept clear, and over a played level on the window shapes a
// player uses no label covers another or a widget.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/LabelLayout.h"
#include "app/Session.h"
#include "app/WorldHud.h"
#include "flow/Settings.h"
#include "platform/Engine.h"
#include "platform/UiLayout.h"

namespace bb {
namespace {

TEST(LabelLayout, APileSpreadsOutTheFirstRankedStaysAndAWidgetIsKeptClear) {
  std::vector<LabelBox> boxes;
  boxes.reserve(8);
  for (int k = 0; k < 8; ++k) {
    boxes.push_back({Vec2(500.0f, 900.0f + 3.0f * float(k)), Vec2(120.0f, 60.0f), 8 - k, uint64_t(k + 1)});
  }
  const LabelRect widget = LabelRect::around(Vec2(500.0f, 1000.0f), Vec2(400.0f, 80.0f));
  LabelLayout layout;
  for (int frame = 0; frame < 3; ++frame) {  // the same answer while nothing moves
    const std::vector<LabelPlace> places = layout.place(boxes, std::span(&widget, 1));
    ASSERT_EQ(places.size(), boxes.size());
    EXPECT_TRUE(places.back().shown);  // rank 1: placed first, where it wanted to be
    EXPECT_EQ(places.back().offset, Vec2(0.0f));
    EXPECT_EQ(places.back().scale, 1.0f);
    std::vector<LabelRect> drawn;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (places[i].shown) {
        drawn.push_back(LabelRect::around(boxes[i].centre + places[i].offset, boxes[i].size * places[i].scale));
      }
    }
    EXPECT_GE(drawn.size(), 6u) << "most of the pile should find room nearby";
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(drawn[i].overlap(widget), 0.0f) << "label " << i << " covers the widget";
      for (std::size_t j = i + 1; j < drawn.size(); ++j) {
        EXPECT_EQ(drawn[i].overlap(drawn[j]), 0.0f) << "labels " << i << " and " << j;
      }
    }
  }
}

// An autoplayed level drawn at one window shape; at ten moments, the laid-out labels against each
// other, the UI's widgets and the window's edges. A later level brings the bumper's badge near the
// edge, and Russian the longest words.
struct Shape {
  const char* name;
  Vec2 size;
  const char* lang = "";
  int level = 0;        // 0: the first
  int textScale = 100;  // percent, the player's text size
};

class LabelsOnAShape : public ::testing::TestWithParam<Shape> {};

TEST_P(LabelsOnAShape, NeverCoverEachOtherOrTheUiOverAPlayedLevel) {
  const Shape& shape = GetParam();
  Options o;
  o.headless = true;
  o.autoplay = true;
  o.autoplaySkill = "casual";
  o.seed = 3;
  o.size = shape.size;
  o.sizeGiven = true;
  o.lang = shape.lang;
  if (shape.level > 0) {
    o.level = shape.level;
  }
  o.untilSeconds = 40.0;
  o.prefs = (std::filesystem::temp_directory_path() / (std::string("bb-labels-") + shape.name + ".json")).string();
  std::filesystem::remove(o.prefs);
  std::ostringstream out, err;
  Session s(o, out, err);
  ASSERT_TRUE(s.init()) << err.str();
  s.engine().state<PlayerSettings>().textScale = shape.textScale;
  WorldHud hud;
  const double moments[] = {3.4, 4.5, 6.0, 8.0, 10.0, 13.0, 16.0, 20.0, 26.0, 33.0};
  std::size_t next = 0;
  int seen = 0;
  const float pixel = UiLayout::fit(shape.size).scale;  // screen pixels per reference unit
  constexpr float kFewPixels = 3.0f;
  s.engine().drawHook = [&] {
    Engine& engine = s.engine();
    hud.update(engine, engine.time().deltaTime);
    const std::vector<HudItem> items = hud.laidOut(engine, estimateTextWidth);
    if (next >= std::size(moments) || engine.time().time < moments[next]) {
      return;
    }
    const double t = moments[next++];
    // The player's own counts and effects are never the ones left out.
    const auto players = [](const std::vector<HudItem>& v) {
      return std::count_if(v.begin(), v.end(), [](const HudItem& it) { return it.own; });
    };
    EXPECT_EQ(players(items), players(hud.items(engine))) << "at " << t << " s, a label of the player's was left out";
    std::vector<LabelRect> boxes;
    boxes.reserve(items.size());
    for (const HudItem& it : items) {
      boxes.push_back(hudItemBox(it, estimateTextWidth));
    }
    seen += int(boxes.size());
    // Every label, before the layout, is the player's text size times what it is at the normal size.
    PlayerSettings& settings = engine.state<PlayerSettings>();
    settings.textScale = 100;
    const std::vector<HudItem> normal = hud.items(engine);
    settings.textScale = shape.textScale;
    const std::vector<HudItem> sized = hud.items(engine);
    ASSERT_EQ(normal.size(), sized.size());
    for (std::size_t i = 0; i < sized.size(); ++i) {
      EXPECT_NEAR(sized[i].size, normal[i].size * float(shape.textScale) / 100.0f, 1e-3f * sized[i].size)
          << sized[i].text;
    }
    const std::vector<LabelRect> widgets = hudObstacles(engine);
    const LabelRect screen = hudSafeArea(engine.screenSize());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const Vec2 out = glm::max(screen.min - boxes[i].min, boxes[i].max - screen.max);
      EXPECT_LE(std::max(out.x, out.y) * pixel, kFewPixels) << "at " << t << " s, " << items[i].text << " runs off";
      for (const LabelRect& w : widgets) {
        EXPECT_LE(boxes[i].overlap(w) * pixel, kFewPixels)
            << "at " << t << " s, " << items[i].text << " covers a widget";
      }
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        EXPECT_LE(boxes[i].overlap(boxes[j]) * pixel, kFewPixels)
            << "at " << t << " s, " << items[i].text << " and " << items[j].text;
      }
    }
  };
  while (!s.finished()) {
    s.frame(1.0 / 60.0);
  }
  EXPECT_EQ(next, std::size(moments)) << "the level ended before every moment came";
  EXPECT_GT(seen, 30) << "too few labels over the level for the check to say much";
}

INSTANTIATE_TEST_SUITE_P(WorldHud, LabelsOnAShape,
                         ::testing::Values(Shape{"phone", {540, 960}}, Shape{"phone_hd", {1080, 1920}},
                                           Shape{"landscape", {1280, 720}}, Shape{"tall", {400, 1000}},
                                           Shape{"russian_bumpers", {540, 960}, "ru", 9},
                                           Shape{"phone_large_text", {540, 960}, "", 0, 150},
                                           Shape{"landscape_large_text", {1280, 720}, "", 0, 150},
                                           Shape{"russian_bumpers_large_text", {540, 960}, "ru", 9, 150}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bb
