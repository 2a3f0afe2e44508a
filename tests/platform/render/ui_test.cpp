// UI layout against the 1080 x 1920 reference, and what the UI calls record: slider fills, text
// placement, and bad values reported instead of drawn.
#include "platform/render/Ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace bb::render {
namespace {

// One drawable size in pixels and the layout it should give. The name ends up in the generated
// test's name, so it must be unique within the suite and use only letters, digits and underscores.
struct FitCase {
  const char* name;
  float w, h;
  float scale;
  Vec2 offset;
};

class LayoutFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(LayoutFit, ScalesByTheTighterAxisAndCentres) {
  const FitCase& c = GetParam();
  // Tall, for example: 540/1080 = 0.5 is tighter than 1200/1920 = 0.625, so the scale is 0.5. The
  // reference is then 960 px high, and half of the spare 240 px gives the offset of 120.
  const UiLayout l = UiLayout::fit(c.w, c.h);
  EXPECT_NEAR(l.scale, c.scale, 1e-5f);
  EXPECT_NEAR(l.offset.x, c.offset.x, 1e-3f);
  EXPECT_NEAR(l.offset.y, c.offset.y, 1e-3f);
  // The reference corners land inside the drawable, touching it on the tighter axis.
  const Vec2 lo = l.toPixels(Vec2(0.0f)), hi = l.toPixels(Vec2(kUiRefWidth, kUiRefHeight));
  EXPECT_GE(lo.x, -1e-3f);
  EXPECT_GE(lo.y, -1e-3f);
  EXPECT_LE(hi.x, c.w + 1e-3f);
  EXPECT_LE(hi.y, c.h + 1e-3f);
  // The two corners sum to the drawable's size only when the margins on both sides are equal: for
  // Tall, 120 + 1080 = 1200.
  EXPECT_NEAR(lo.x + hi.x, c.w, 1e-3f);
  EXPECT_NEAR(lo.y + hi.y, c.h, 1e-3f);
  const Vec2 p(123.0f, 1500.0f);
  EXPECT_NEAR(glm::distance(l.toReference(l.toPixels(p)), p), 0.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Windows, LayoutFit,
                         ::testing::Values(FitCase{"Reference", 1080, 1920, 1.0f, Vec2(0, 0)},
                                           FitCase{"Phone", 540, 960, 0.5f, Vec2(0, 0)},
                                           FitCase{"HighDpiPhone", 1620, 2880, 1.5f, Vec2(0, 0)},
                                           FitCase{"Tall", 540, 1200, 0.5f, Vec2(0, 120)},
                                           FitCase{"Landscape", 1920, 1080, 0.5625f, Vec2(656.25f, 0)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutFit, AnEmptyDrawableScalesToNothing) {
  const UiLayout l = UiLayout::fit(0, 0);
  // A scale of zero has no inverse, so toReference has to answer with the origin instead of
  // dividing by it. The comparisons are exact because an infinity or NaN must not get through.
  EXPECT_EQ(l.scale, 0.0f);
  EXPECT_EQ(l.toReference(Vec2(10, 10)), Vec2(0.0f));
}

// The fill is the second item a slider records; its right edge shows the value.
struct FillCase {
  // Values run from 0 to 100 over a track from x = 100 to x = 500, so 50 puts the edge at 100 +
  // 0.5 * 400 = 300.
  const char* name;
  float value, edge;  // the slider's value, and the fill's right edge it should give
};

class SliderFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(SliderFill, FillCoversTheValueShareOfTheTrack) {
  Ui ui;
  ui.diagnostics().setEcho(false);
  ui.begin(UiLayout::fit(1080, 1920), nullptr);
  SliderStyle s;
  // Without outline and padding the fill can be compared directly with the track's own edges.
  s.outlineWidth = 0.0f;
  s.padding = 0.0f;
  const Rect track{Vec2(100, 500), Vec2(400, 40)};
  ui.slider(track, GetParam().value, Vec4(1, 0, 0, 1), s);
  const float want = GetParam().edge;
  // An expected edge at the track's left end means no fill at all, so there is no second item to
  // read and the test must stop here.
  if (want <= track.min.x) {
    EXPECT_EQ(ui.items().size(), 1u) << "an empty slider draws only its track";
    return;
  }
  ASSERT_GE(ui.items().size(), 2u);
  const UiItem& fill = ui.items()[1];
  EXPECT_NEAR(fill.rect.x + fill.data.x, want, 1e-3f);  // centre + half width of the box
  EXPECT_NEAR(fill.rect.x - fill.data.x, track.min.x, 1e-3f);
}

// 250 is held to 100 and -20 to 0, while NaN counts as empty. 99.99995 lands at 499.9998, so a
// value a hair below the top must still record a fill of nearly the whole track.
INSTANTIATE_TEST_SUITE_P(Values, SliderFill,
                         ::testing::Values(FillCase{"half", 50.0f, 300.0f}, FillCase{"full", 100.0f, 500.0f},
                                           FillCase{"above_the_range", 250.0f, 500.0f},
                                           FillCase{"below_the_range", -20.0f, 100.0f}, FillCase{"empty", 0.0f, 100.0f},
                                           FillCase{"just_short_of_full", 99.99995f, 499.9998f},
                                           FillCase{"not_a_number", std::numeric_limits<float>::quiet_NaN(), 100.0f}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(SliderFill, NotANumberIsReported) {
  Ui ui;
  ui.diagnostics().setEcho(false);
  ui.begin(UiLayout::fit(540, 960), nullptr);
  ui.slider(Rect{Vec2(0), Vec2(400, 40)}, std::numeric_limits<float>::quiet_NaN(), Vec4(1));
  EXPECT_EQ(ui.diagnostics().count(), 1);
}

TEST(UiShapes, AreScaledIntoDrawablePixels) {
  Ui ui;
  ui.begin(UiLayout::fit(540, 1200), nullptr);  // scale 0.5, 120 px bars above and below
  ui.rect(Rect::centered(Vec2(540, 960), Vec2(200, 100)), Vec4(1));
  ASSERT_EQ(ui.items().size(), 1u);
  const UiItem& it = ui.items()[0];
  // The centre becomes 540 * 0.5 = 270 across and 960 * 0.5 + 120 = 600 down. The data fields hold
  // half extents, which take the scale but not the offset: 100 * 0.5 = 50 and 50 * 0.5 = 25.
  EXPECT_NEAR(it.rect.x, 270.0f, 1e-3f);
  EXPECT_NEAR(it.rect.y, 600.0f, 1e-3f);
  EXPECT_NEAR(it.data.x, 50.0f, 1e-3f);
  EXPECT_NEAR(it.data.y, 25.0f, 1e-3f);
  EXPECT_GE(it.rect.z, it.data.x) << "the quad covers the shape";
}

TEST(UiShapes, NonFiniteGeometryIsSkippedAndColoursAreClamped) {
  Ui ui;
  ui.diagnostics().setEcho(false);
  ui.begin(UiLayout::fit(1080, 1920), nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ui.rect(Rect{Vec2(nan, 0), Vec2(10, 10)}, Vec4(1));
  ui.segment(Vec2(0), Vec2(nan), 4, Vec4(1));
  EXPECT_TRUE(ui.items().empty());
  // A single NaN component replaces the whole colour; the other three are not clamped and kept.
  ui.circle(Vec2(100), 10, Vec4(2, -1, 0.5f, nan));
  ASSERT_EQ(ui.items().size(), 1u);
  EXPECT_EQ(ui.items()[0].fill, Vec4(1.0f)) << "a non-finite colour falls back to white";
  ui.circle(Vec2(100), 10, Vec4(2, -1, 0.5f, 1));
  EXPECT_EQ(ui.items()[1].fill, Vec4(1, 0, 0.5f, 1));
  // The reports are the NaN rectangle, the NaN segment and the NaN colour. Clamping 2 and -1 into
  // range is silent.
  EXPECT_EQ(ui.diagnostics().count(), 3);
}

TEST(UiShapes, IconsDrawTheirOutlineBeneathTheirFill) {
  Ui ui;
  ui.begin(UiLayout::fit(1080, 1920), nullptr);
  const Vec4 fill(1, 1, 1, 1), outline(0, 0, 0, 1);
  for (const Icon icon :
       {Icon::SpeakerOn, Icon::SpeakerOff, Icon::VibrationOn, Icon::VibrationOff, Icon::Hand, Icon::Gear}) {
    // Each icon needs an empty list, since the checks below split everything recorded into two
    // equal halves.
    ui.begin(UiLayout::fit(1080, 1920), nullptr);
    ui.icon(icon, Vec2(500, 500), 100, fill, outline);
    const auto items = ui.items();
    ASSERT_GE(items.size(), 4u);
    ASSERT_EQ(items.size() % 2, 0u);
    // Every part is recorded twice, in the same order in both passes, so outline part i pairs with
    // fill part half + i.
    const std::size_t half = items.size() / 2;
    for (std::size_t i = 0; i < half; ++i) {
      EXPECT_EQ(items[i].fill, outline) << "outline pass first";
      EXPECT_EQ(items[half + i].fill, fill);
      // The outline copy of each part is the larger one.
      EXPECT_GE(items[i].rect.z, items[half + i].rect.z);
    }
  }
}

// Stars pop in from nothing on the end panel: no size must make no shape, and no report.
TEST(UiShapes, IconsAtNoSizeDrawNothing) {
  Ui ui;
  ui.diagnostics().setEcho(false);
  for (const float size : {0.0f, 0.01f, -5.0f}) {
    for (const Icon icon : {Icon::SpeakerOn, Icon::SpeakerOff, Icon::VibrationOn, Icon::VibrationOff, Icon::Hand,
                            Icon::Gear, Icon::Star, Icon::Lock}) {
      ui.begin(UiLayout::fit(1080, 1920), nullptr);
      ui.icon(icon, Vec2(500, 500), size, Vec4(1), Vec4(0, 0, 0, 1));
      EXPECT_TRUE(ui.items().empty()) << "icon " << int(icon) << " at " << size;
    }
  }
  EXPECT_EQ(ui.diagnostics().count(), 0);
}

TEST(UiText, WithoutAFontIsSkippedAndReported) {
  Ui ui;
  ui.diagnostics().setEcho(false);
  ui.begin(UiLayout::fit(1080, 1920), nullptr);
  ui.text("LEVEL 1", Vec2(540, 1700), 100, Vec4(1));
  EXPECT_TRUE(ui.items().empty());
  EXPECT_EQ(ui.diagnostics().count(), 1);
}

// Text needs the real font; the lookup is the one the renderer uses.
class UiWithFont : public ::testing::Test {
 protected:
  // Runs once for the suite, so the tests share one loaded atlas. If no font is found or loading
  // fails, font_ stays null and SetUp skips each test.
  static void SetUpTestSuite() {
    const auto candidates = defaultFontPaths();
    const FontLookup found = findFont(std::getenv(kFontEnvVar), candidates);
    if (found.path.empty()) {
      return;
    }
    font_ = new FontAtlas();
    std::string error;
    if (!font_->load(found.path, error)) {
      // Clearing the pointer after the delete matters: SetUp tests only for null and would
      // otherwise hand a dead atlas to the Ui.
      delete font_;
      font_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
  }
  void SetUp() override {
    if (!font_) {
      GTEST_SKIP() << "DejaVu Sans Bold is not installed (fonts-dejavu-core)";
    }
    ui.diagnostics().setEcho(false);
    ui.begin(UiLayout::fit(540, 960), font_);
  }
  // Pixel bounds of everything recorded.
  std::pair<Vec2, Vec2> bounds() const {
    // The bounds start inverted so that the first item sets both corners; with nothing recorded
    // they come back inverted. An item's rect holds its centre in x, y and its half extents in z,
    // w.
    Vec2 lo(1e9f), hi(-1e9f);
    for (const UiItem& it : ui.items()) {
      lo = glm::min(lo, Vec2(it.rect) - Vec2(it.rect.z, it.rect.w));
      hi = glm::max(hi, Vec2(it.rect) + Vec2(it.rect.z, it.rect.w));
    }
    return {lo, hi};
  }
  // Owned by the suite, not by a test. Each fixture's Ui is destroyed before TearDownTestSuite
  // deletes the atlas it was given.
  static FontAtlas* font_;
  Ui ui;
};
FontAtlas* UiWithFont::font_ = nullptr;

TEST_F(UiWithFont, CentredTextIsCentredOnItsAnchor) {
  ui.text("PLAY", Vec2(540, 400), 100, Vec4(1));
  ASSERT_EQ(ui.items().size(), 4u);
  const auto [lo, hi] = bounds();
  const Vec2 anchor = ui.layout().toPixels(Vec2(540, 400));
  // Glyph boxes carry the distance field's padding on both sides, so the box centre is the text
  // centre up to the side bearings of the first and last letters (a few percent of the size).
  const float slack = 0.06f * 100.0f * ui.layout().scale;
  // At scale 0.5 the slack is 0.06 * 100 * 0.5 = 3 px around an anchor at (270, 200).
  EXPECT_NEAR(0.5f * (lo.x + hi.x), anchor.x, slack);
  EXPECT_NEAR(0.5f * (lo.y + hi.y), anchor.y, slack) << "capitals are centred vertically";
  for (const UiItem& it : ui.items()) {
    EXPECT_EQ(static_cast<int>(it.extra.x), static_cast<int>(UiKind::Glyph));
  }
}

TEST_F(UiWithFont, AlignmentPutsTheAnchorAtTheTextsEdge) {
  const float width = ui.measureText("LEVEL 1", 80);
  ASSERT_GT(width, 0.0f);
  TextStyle left;
  left.h = HAlign::Left;
  ui.text("LEVEL 1", Vec2(100, 1000), 80, Vec4(1), left);
  const float leftEdge = bounds().first.x;
  // Starts a fresh list so that bounds() sees the right-aligned text alone. Both texts share a
  // left edge only if measureText agrees with the advance that text() uses.
  ui.begin(ui.layout(), font_);
  TextStyle right;
  right.h = HAlign::Right;
  ui.text("LEVEL 1", Vec2(100 + width, 1000), 80, Vec4(1), right);
  EXPECT_NEAR(bounds().first.x, leftEdge, 1e-3f);
}

TEST_F(UiWithFont, WidthGrowsWithSizeAndLength) {
  const float a = ui.measureText("LEVEL 1", 50), b = ui.measureText("LEVEL 1", 100);
  EXPECT_NEAR(b, 2.0f * a, 1e-3f);
  EXPECT_GT(ui.measureText("LEVEL 10", 50), a);
  EXPECT_EQ(ui.measureText("", 50), 0.0f);
}

TEST_F(UiWithFont, UnknownCharactersDrawAsAQuestionMarkAndAreReported) {
  ui.text("A\xE2\x98\x83", Vec2(540, 960), 80, Vec4(1));  // a snowman, not in the atlas
  // The three bytes after the A are one UTF-8 character, so they give one replacement glyph and
  // one report, not three.
  EXPECT_EQ(ui.items().size(), 2u);
  EXPECT_EQ(ui.diagnostics().count(), 1);
  EXPECT_EQ(ui.measureText("\xE2\x98\x83", 80), ui.measureText("?", 80));
}

TEST_F(UiWithFont, OutlinesWiderThanTheDistanceFieldAreNarrowed) {
  TextStyle fat;
  fat.outlineWidth = 60.0f;
  ui.text("A", Vec2(540, 960), 60, Vec4(1), fat);
  EXPECT_EQ(ui.diagnostics().count(), 1);
  ASSERT_EQ(ui.items().size(), 1u);
  // The requested outline would be 60 * 0.5 = 30 px; the letter is still drawn, with a smaller
  // width recorded in shape.y.
  EXPECT_LT(ui.items()[0].shape.y, 60.0f * ui.layout().scale);
}

}  // namespace
}  // namespace bb::render
