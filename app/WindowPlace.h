#pragma once
// Where the window opens: the largest 9:16 window inside the usable area of the display it opens
// on (less the frame the window manager draws around it), centred; or where the player left it,
// remembered in the preferences file, when that place still lies on a display.
#include <optional>
#include <span>

#include "platform/Prefs.h"

namespace bb {

struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;  // screen coordinates, y down
  bool operator==(const ScreenRect&) const = default;
};

struct WindowFrame {
  int top = 0, left = 0, bottom = 0, right = 0;  // the window manager's borders
};

// The client area of the largest 9:16 window whose frame fits inside `usable`, centred.
ScreenRect fitWindow(ScreenRect usable, WindowFrame frame = {});
// True when `place` lies wholly inside one of the usable areas (whatever its numbers: no overflow).
bool onSomeDisplay(ScreenRect place, std::span<const ScreenRect> usable);

struct WindowPrefs {
  std::optional<ScreenRect> place;  // absent when never saved, or saved smaller than a playable window
  bool fullscreen = false;
  bool bad = false;  // the keys are there but name no playable window: to be replaced
};
// Keys WindowX, WindowY, WindowWidth, WindowHeight, WindowFullscreen beside every other key. A place
// smaller than tuning::kMinWindowWidth x kMinWindowHeight is not taken (and `bad` is set); one
// larger than every display fails onSomeDisplay, so either way the window is fitted instead.
WindowPrefs loadWindowPrefs(const Prefs& prefs);
// Writes only the keys whose values changed.
void saveWindowPrefs(Prefs& prefs, ScreenRect place, bool fullscreen);

}  // namespace bb
