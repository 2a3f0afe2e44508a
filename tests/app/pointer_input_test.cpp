// Mouse and touch into one pointer: drawable pixels with y up at any DPI, the first finger only, and
// never the mouse events SDL makes up from a touch.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Client.h"

namespace bb {
namespace {

// Turns each call into text such as "press 10,950", so a case can compare the full sequence, order
// and count included, with one vector equality.
struct Recorder : PointerSink {
  std::vector<std::string> calls;
  // Rounds to the nearest pixel instead of cutting off the fraction: scaling a float like 0.1f can
  // land a hair under a whole number, and truncation would then be one pixel out.
  void put(const char* what, Vec2 p) {
    calls.push_back(std::string(what) + " " + std::to_string(int(std::lround(p.x))) + "," +
                    std::to_string(int(std::lround(p.y))));
  }
  void press(Vec2 p) override { put("press", p); }
  void move(Vec2 p) override { put("move", p); }
  void release(Vec2 p) override { put("release", p); }
};

// Leaving `which` at 0 stands for a real mouse; passing SDL_TOUCH_MOUSEID marks the event as one
// SDL derived from a touch.
SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  // SDL_Event is a union, so the fields have to go through the member that matches the type. For
  // motion the button argument is ignored.
  if (type == SDL_MOUSEMOTION) {
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}
// Finger coordinates are fractions from 0 to 1 with y down, not pixels. On a drawable 1920 high, y
// = 0.25 is 480 from the top and so 1440 in the y-up result.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// The events go in one after another, and `expected` is the complete list of calls they may cause;
// an empty list means the sink must hear nothing.
struct Case {
  const char* what;
  Vec2 window, drawable;
  std::vector<SDL_Event> events;
  std::vector<std::string> expected;
};

TEST(PointerInput, MouseAndTouchBecomeOnePointerInDrawablePixelsWithYUp) {
  // The second size is exactly twice the first, so window point 10,10 scales to 20,20 and then
  // flips to 20,1900.
  const Vec2 phone(540, 960), retina(1080, 1920);
  const Case cases[] = {
      {"a mouse drag, y flipped",
       phone,
       phone,
       {mouse(SDL_MOUSEBUTTONDOWN, 10, 10), mouse(SDL_MOUSEMOTION, 10, 110), mouse(SDL_MOUSEBUTTONUP, 12, 200)},
       {"press 10,950", "move 10,850", "release 12,760"}},
      {"high DPI: window points scaled to drawable pixels",
       phone,
       retina,
       {mouse(SDL_MOUSEBUTTONDOWN, 10, 10), mouse(SDL_MOUSEBUTTONUP, 270, 480)},
       {"press 20,1900", "release 540,960"}},
      {"moving without a press sends nothing", phone, phone, {mouse(SDL_MOUSEMOTION, 5, 5)}, {}},
      {"other buttons are not the pointer",
       phone,
       phone,
       {mouse(SDL_MOUSEBUTTONDOWN, 5, 5, 0, SDL_BUTTON_RIGHT), mouse(SDL_MOUSEBUTTONUP, 5, 5, 0, SDL_BUTTON_RIGHT)},
       {}},
      {"a touch, normalised to the drawable",
       phone,
       retina,
       {finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f),
        finger(SDL_FINGERUP, 7, 0.5f, 0.75f)},
       {"press 540,1440", "move 540,960", "release 540,480"}},
      {"the mouse events made up from a touch are dropped",
       phone,
       phone,
       {finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), mouse(SDL_MOUSEBUTTONDOWN, 270, 480, SDL_TOUCH_MOUSEID),
        mouse(SDL_MOUSEMOTION, 270, 500, SDL_TOUCH_MOUSEID), finger(SDL_FINGERUP, 1, 0.5f, 0.5f),
        mouse(SDL_MOUSEBUTTONUP, 270, 500, SDL_TOUCH_MOUSEID)},
       {"press 270,480", "release 270,480"}},
      {"a second finger neither moves nor ends the first's press",
       phone,
       phone,
       {finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f), finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f),
        finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f), finger(SDL_FINGERUP, 2, 0.8f, 0.8f),
        finger(SDL_FINGERMOTION, 1, 0.2f, 0.1f), finger(SDL_FINGERUP, 1, 0.2f, 0.1f),
        finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f), finger(SDL_FINGERUP, 2, 0.5f, 0.5f)},
       {"press 54,864", "move 108,864", "release 108,864", "press 270,480", "release 270,480"}},
      {"the mouse waits while a finger holds the pointer, and the other way round",
       phone,
       phone,
       {finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), mouse(SDL_MOUSEBUTTONDOWN, 1, 1), mouse(SDL_MOUSEMOTION, 2, 2),
        mouse(SDL_MOUSEBUTTONUP, 3, 3), finger(SDL_FINGERUP, 1, 0.5f, 0.5f), mouse(SDL_MOUSEBUTTONDOWN, 1, 1),
        finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f), finger(SDL_FINGERUP, 4, 0.5f, 0.5f), mouse(SDL_MOUSEBUTTONUP, 1, 1)},
       {"press 270,480", "release 270,480", "press 1,959", "release 1,959"}},
  };
  for (const Case& c : cases) {
    // A new input for each case keeps a press or an owning finger from leaking into the next one.
    PointerInput input;
    input.setSizes(c.window, c.drawable);
    Recorder r;
    for (const SDL_Event& e : c.events) {
      // The result says that the event was a pointer event, not that it did anything: right
      // clicks, ignored fingers and mouse events made from a touch must return true as well.
      EXPECT_TRUE(input.handle(e, r)) << c.what;
    }
    EXPECT_EQ(r.calls, c.expected) << c.what;
    // Each sequence lets go of whatever it pressed, so a pointer still held here means a release
    // was lost or credited to the wrong source.
    EXPECT_FALSE(input.held()) << c.what;
  }
}

TEST(PointerInput, OtherEventsAreNotPointerEvents) {
  PointerInput input;
  Recorder r;
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  EXPECT_FALSE(input.handle(e, r));
  e.type = SDL_WINDOWEVENT;
  EXPECT_FALSE(input.handle(e, r));
  EXPECT_TRUE(r.calls.empty());
}

TEST(PointerInput, AButtonLetGoWhileTheWindowWasAwayReleasesWhereThePointerWas) {
  PointerInput input;
  input.setSizes(Vec2(540, 960), Vec2(540, 960));
  Recorder r;
  input.handle(mouse(SDL_MOUSEBUTTONDOWN, 100, 100), r);
  input.handle(mouse(SDL_MOUSEMOTION, 100, 300), r);
  // The flag tells whether the mouse button is still down. True must leave the press alone; false
  // must end it.
  input.releaseIfLetGo(true, r);
  EXPECT_TRUE(input.held()) << "still held: nothing to do";
  input.releaseIfLetGo(false, r);
  EXPECT_FALSE(input.held());
  // No position is passed with the flag, so the release has to reuse the last one seen: window y
  // 300 becomes 960 - 300 = 660, the same as the move.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"press 100,860", "move 100,660", "release 100,660"}));
  // A finger's press is never ended this way: its lift always arrives.
  input.handle(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), r);
  // The flag speaks for the mouse button, which is up during a touch; acting on it here would cut
  // a finger's drag short.
  input.releaseIfLetGo(false, r);
  EXPECT_TRUE(input.held());
}

}  // namespace
}  // namespace bb
