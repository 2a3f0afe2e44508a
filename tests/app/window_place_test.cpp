// The first window fits the display it opens on; a remembered place is kept beside every other
// preference and used again only while it still lies on a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/WindowPlace.h"

namespace bb {

// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of
// ScreenRect, outside the unnamed one; failures then read like "486,69 393x698".
void PrintTo(const ScreenRect& r, std::ostream* os) { *os << r.x << "," << r.y << " " << r.w << "x" << r.h; }

namespace {

// The frame's first value is its top edge. The wanted rectangle is the content without the frame,
// which is why the checks add the frame back.
struct FitCase {
  const char* name;
  ScreenRect usable;
  WindowFrame frame;
  ScreenRect want;
};

class WindowFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowFit, LargestNineBySixteenInsideTheUsableAreaCentred) {
  const FitCase& c = GetParam();
  const ScreenRect r = fitWindow(c.usable, c.frame);
  EXPECT_EQ(r, c.want);
  // Frame and all, inside the area.
  EXPECT_GE(r.x - c.frame.left, c.usable.x);
  // With a 37-pixel title bar the content may start no higher than 32 + 37 = 69 on the laptop.
  EXPECT_GE(r.y - c.frame.top, c.usable.y);
  EXPECT_LE(r.x + r.w + c.frame.right, c.usable.x + c.usable.w);
  EXPECT_LE(r.y + r.h + c.frame.bottom, c.usable.y + c.usable.h);
}

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

// Sizes round down, width first and then height from that width. On the laptop 736 - 37 leaves
// 699, so the width is 699 * 9 / 16 = 393 and the height 393 * 16 / 9 = 698; x is (1366 - 393) / 2
// = 486.
INSTANTIATE_TEST_SUITE_P(Displays, WindowFit,
                         ::testing::Values(
                             // A laptop with a 32-pixel top panel and a 37-pixel title bar: the whole window shows.
                             FitCase{"Laptop1366x768", {0, 32, 1366, 736}, {37, 0, 0, 0}, {486, 69, 393, 698}},
                             FitCase{"FullHd", {0, 0, 1920, 1080}, {}, {656, 0, 607, 1079}},
                             FitCase{"FullHdWithDock", {0, 0, 1920, 1040}, {30, 2, 2, 2}, {676, 30, 567, 1008}},
                             FitCase{"PortraitPhoneSized", {0, 0, 1080, 1920}, {}, {0, 0, 1080, 1920}},
                             FitCase{"TallNarrow", {0, 0, 600, 1920}, {}, {0, 427, 600, 1066}},
                             FitCase{"SecondDisplayOnTheRight", {1920, 0, 2560, 1440}, {}, {1920 + 875, 0, 810, 1440}},
                             FitCase{"Tiny", {0, 0, 320, 240}, {}, {92, 0, 135, 240}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowPlace, ARememberedPlaceCountsOnlyWhileItLiesOnADisplay) {
  const std::vector<ScreenRect> displays = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
  EXPECT_TRUE(onSomeDisplay({100, 50, 540, 960}, displays));
  EXPECT_TRUE(onSomeDisplay({2000, 10, 540, 960}, displays));
  // 200 + 960 = 1160 passes the display's bottom at 1040, whereas 50 + 960 = 1010 above still
  // fits.
  EXPECT_FALSE(onSomeDisplay({100, 200, 540, 960}, displays)) << "bottom cut off";
  EXPECT_FALSE(onSomeDisplay({1700, 0, 540, 960}, displays)) << "across two displays";
  EXPECT_FALSE(onSomeDisplay({3300, 0, 540, 960}, {})) << "that display is gone";
  // An empty rectangle is refused even though its corner lies on the first display.
  EXPECT_FALSE(onSomeDisplay({0, 0, 0, 0}, displays));
}

// Saved numbers that name no playable window (too large to fit any display, too small to play,
// negative, past the int range when added) are never taken.
TEST(WindowPlace, AWindowThatCannotBePlayedIsNotTakenBack) {
  const std::vector<ScreenRect> displays = {{0, 0, 1920, 1040}};
  struct Case {
    const char* name;
    ScreenRect saved;
  } cases[] = {
      {"largest", {0, 0, 2147483647, 2147483647}},
      {"wraps", {100, 100, 2147483600, 2147483600}},
      {"placed far", {2147483000, 2147483000, 540, 960}},
      {"one pixel", {100, 50, 1, 1}},
      {"thin", {100, 50, 540, 20}},
      {"negative", {100, 50, -540, -960}},
  };
  for (const Case& c : cases) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("bb-window-bad-" + std::to_string(::getpid()) + "-" + std::to_string(&c - cases) + ".json");
    std::filesystem::remove(file);
    Prefs p(file);
    saveWindowPrefs(p, c.saved, false);
    const WindowPrefs w = loadWindowPrefs(p);
    EXPECT_FALSE(w.place && onSomeDisplay(*w.place, displays)) << c.name;
    std::filesystem::remove(file);
  }
}

TEST(WindowPlace, SavedBesideEveryOtherKeyAndReadBack) {
  // The process id keeps test processes running side by side out of each other's file.
  const auto file =
      std::filesystem::temp_directory_path() / ("bb-window-place-" + std::to_string(::getpid()) + ".json");
  std::filesystem::remove(file);
  {
    Prefs p(file);
    EXPECT_FALSE(loadWindowPrefs(p).place) << "never saved";
    p.setInt("level", 7);
    saveWindowPrefs(p, {10, 20, 450, 800}, true);
  }
  // A second Prefs on the same path sees only what reached the file.
  Prefs back(file);
  const WindowPrefs w = loadWindowPrefs(back);
  ASSERT_TRUE(w.place);
  EXPECT_EQ(*w.place, (ScreenRect{10, 20, 450, 800}));
  EXPECT_TRUE(w.fullscreen);
  EXPECT_EQ(back.getInt("level"), 7);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace bb
