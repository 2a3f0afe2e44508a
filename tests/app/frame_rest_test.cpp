// When the window stops drawing: only a still, settled screen, shown to a player, after a quiet
// while (at once with reduced motion or a software rasteriser); any input or change in the UI draws
// again on that frame.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/FrameRest.h"
#include "app/UiDraw.h"
#include "content/RenderTuning.h"
#include "flow/PauseMenu.h"
#include "flow/Settings.h"
#include "tests/support/Game.h"

namespace bb {
namespace {

constexpr double kFrame = 0.25;  // long frames, so a case reaches the quiet time in a few
const int kQuietFrames = int(tuning::kRestAfterSeconds / kFrame);

FrameRestView stillScreen() {
  FrameRestView v;
  v.mayRest = v.still = v.settled = true;
  v.look = 7;
  v.seconds = kFrame;
  return v;
}

struct RestCase {
  std::string name;
  // The view at frame k, and what that frame does.
  FrameRestView (*view)(int k);
  std::vector<std::pair<int, FrameDraw>> expect;  // (from frame, step), in order; before the first: Draw
  int frames;
};

TEST(FrameRest, RestsOnlyWhenStillAndQuietAndWakesAtOnce) {
  const int q = kQuietFrames;
  const std::vector<RestCase> cases = {
      {"a quiet menu rests once, then skips",
       [](int) { return stillScreen(); },
       {{q - 1, FrameDraw::AtRest}, {q, FrameDraw::Skip}},
       q + 6},
      {"input wakes it on its frame and the quiet starts over",
       [](int k) {
         FrameRestView v = stillScreen();
         v.woke = k == kQuietFrames + 2;
         return v;
       },
       {{q - 1, FrameDraw::AtRest},
        {q, FrameDraw::Skip},
        {q + 2, FrameDraw::Draw},
        {2 * q + 2, FrameDraw::AtRest},
        {2 * q + 3, FrameDraw::Skip}},
       2 * q + 5},
      {"a change in the UI draws at once",
       [](int k) {
         FrameRestView v = stillScreen();
         v.look = k < kQuietFrames + 1 ? 7 : 8;
         return v;
       },
       {{q - 1, FrameDraw::AtRest},
        {q, FrameDraw::Skip},
        {q + 1, FrameDraw::Draw},
        {2 * q + 1, FrameDraw::AtRest},
        {2 * q + 2, FrameDraw::Skip}},
       2 * q + 3},
      {"a level in play never rests",
       [](int) {
         FrameRestView v = stillScreen();
         v.still = false;
         return v;
       },
       {},
       3 * q},
      {"a recording or the built-in player never rests",
       [](int) {
         FrameRestView v = stillScreen();
         v.mayRest = false;
         return v;
       },
       {},
       3 * q},
      {"a dialog still popping in keeps drawing",
       [](int k) {
         FrameRestView v = stillScreen();
         v.settled = k >= kQuietFrames;
         return v;
       },
       {{2 * q - 1, FrameDraw::AtRest}, {2 * q, FrameDraw::Skip}},
       2 * q + 1},
      {"reduced motion rests on the first still frame",
       [](int k) {
         FrameRestView v = stillScreen();
         v.reducedMotion = true;
         v.still = k >= 2;
         return v;
       },
       {{2, FrameDraw::AtRest}, {3, FrameDraw::Skip}},
       4},
      {"a software rasteriser draws one frame at rest per change",
       [](int k) {
         FrameRestView v = stillScreen();
         v.costly = true;
         v.look = k < 3 ? 7 : 8;
         v.woke = k == 6;
         return v;
       },
       {{0, FrameDraw::AtRest},
        {1, FrameDraw::Skip},
        {3, FrameDraw::AtRest},
        {4, FrameDraw::Skip},
        {6, FrameDraw::AtRest},
        {7, FrameDraw::Skip}},
       9},
      {"and draws on at rest while a dialog pops in",
       [](int k) {
         FrameRestView v = stillScreen();
         v.costly = true;
         v.settled = k >= 3;
         return v;
       },
       {{0, FrameDraw::AtRest}, {3, FrameDraw::Skip}},
       5},
      {"and leaves play with its first still frame at rest",
       [](int k) {
         FrameRestView v = stillScreen();
         v.costly = true;
         v.still = k >= 2;
         return v;
       },
       {{2, FrameDraw::AtRest}, {3, FrameDraw::Skip}},
       4},
      {"clock jumps are no quiet time",
       [](int) {
         FrameRestView v = stillScreen();
         v.seconds = -1e9;
         return v;
       },
       {},
       3 * q},
      {"nor is a frame of no number",
       [](int) {
         FrameRestView v = stillScreen();
         v.seconds = std::numeric_limits<double>::quiet_NaN();
         return v;
       },
       {},
       3 * q},
  };
  for (const RestCase& c : cases) {
    FrameRest rest;
    rest.next(stillScreen());  // the first frame sees its look for the first time
    for (int k = 0; k < c.frames; ++k) {
      FrameDraw want = FrameDraw::Draw;
      for (const auto& [frame, step] : c.expect) {
        want = frame <= k ? step : want;
      }
      ASSERT_EQ(int(rest.next(c.view(k))), int(want)) << c.name << ", frame " << k;
    }
  }
}

// The digest of what the UI shows: steady on a still screen (else it never rests), changed by
// whatever a player would see change (else a resting window would show a stale screen).
TEST(FrameRest, UiLookFollowsWhatIsShown) {
  {
    test::Game splash(1, 60, kSplashScene);
    UiDraw draw;
    render::Ui ui;
    ui.begin(UiLayout::fit(Vec2(1080.0f, 1920.0f)), nullptr);
    draw.draw(splash.engine, ui, 0.0);
    EXPECT_TRUE(draw.covered()) << "the splash's sky hides the world";
  }
  test::Game g;
  g.engine.setScreenSize(Vec2(1080.0f, 1920.0f));
  UiDraw draw;
  render::Ui ui;
  auto redraw = [&](double t) {
    ui.begin(UiLayout::fit(g.engine.screenSize()), nullptr);
    draw.draw(g.engine, ui, t);
  };
  g.frames(2);
  const uint64_t menu = uiLook(g.engine);
  for (int k = 0; k < 180; ++k) {
    g.frame();
  }
  EXPECT_EQ(uiLook(g.engine), menu) << "the start menu changed by itself";

  g.play();
  g.run(1.0);
  redraw(1.0);
  EXPECT_FALSE(draw.covered()) << "the level shows";
  const uint64_t playing = uiLook(g.engine);
  EXPECT_NE(playing, menu);
  g.scene().first<PauseMenu>()->Pause();
  g.frame();
  const uint64_t paused = uiLook(g.engine);
  EXPECT_NE(paused, playing) << "the pause panel shows";
  redraw(2.0);
  EXPECT_FALSE(draw.settled()) << "the pause panel has just begun to pop in";
  redraw(2.0 + 0.5);
  EXPECT_TRUE(draw.settled());
  g.frames(120);
  EXPECT_EQ(uiLook(g.engine), paused) << "a paused level changed its UI by itself";
  g.engine.state<PlayerSettings>().textScale = 150;
  EXPECT_NE(uiLook(g.engine), paused) << "the text size changes what is drawn";
}

}  // namespace
}  // namespace bb
