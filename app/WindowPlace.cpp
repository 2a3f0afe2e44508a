/*
 * Fits a centred 9:16 window into a display area, tests whether a place lies on a display, and
 * reads and writes the remembered place; loading checks only the size, so the position still needs
 * onSomeDisplay.
 */
#include "app/WindowPlace.h"

#include <algorithm>

#include "content/RenderTuning.h"

namespace bb {

namespace {
constexpr const char* kX = "WindowX";
constexpr const char* kY = "WindowY";
constexpr const char* kW = "WindowWidth";
constexpr const char* kH = "WindowHeight";
constexpr const char* kFull = "WindowFullscreen";
}  // namespace

ScreenRect fitWindow(ScreenRect usable, WindowFrame f) {
  const int uw = std::max(0, usable.w - f.left - f.right), uh = std::max(0, usable.h - f.top - f.bottom);
  // Integer arithmetic so the result never spills a pixel past the area.
  const int w = std::max(1, std::min(uw, uh * 9 / 16));
  // Height is derived again from the rounded-down width: a frameless 1920x1000 area gives 562x999,
  // offset by 679 and 0.
  const int h = std::max(1, w * 16 / 9);
  return {usable.x + f.left + (uw - w) / 2, usable.y + f.top + (uh - h) / 2, w, h};
}

bool onSomeDisplay(ScreenRect p, std::span<const ScreenRect> usable) {
  // In 64 bits: a saved width of 2^31-1 must not wrap round to a place that seems to fit.
  using L = long long;
  return std::any_of(usable.begin(), usable.end(), [&](const ScreenRect& u) {
    // Edges may touch, so a window filling the area passes, while one straddling two displays
    // fails.
    return p.w > 0 && p.h > 0 && p.x >= u.x && p.y >= u.y && L(p.x) + p.w <= L(u.x) + u.w &&
           L(p.y) + p.h <= L(u.y) + u.h;
  });
}

WindowPrefs loadWindowPrefs(const Prefs& prefs) {
  WindowPrefs out;
  out.fullscreen = prefs.getInt(kFull) != 0;
  const ScreenRect r{prefs.getInt(kX), prefs.getInt(kY), prefs.getInt(kW), prefs.getInt(kH)};
  // If either size key is missing, place stays empty and bad stays false.
  if (prefs.hasKey(kW) && prefs.hasKey(kH)) {
    if (r.w >= tuning::kMinWindowWidth && r.h >= tuning::kMinWindowHeight) {
      out.place = r;
    } else {
      out.bad = true;
    }
  }
  return out;
}

void saveWindowPrefs(Prefs& prefs, ScreenRect place, bool fullscreen) {
  auto set = [&](const char* key, int v) {
    // An absent key is written whatever getInt returns for it, because loading tests that the size
    // keys exist.
    if (!prefs.hasKey(key) || prefs.getInt(key) != v) {
      prefs.setInt(key, v);
    }
  };
  set(kX, place.x);
  set(kY, place.y);
  set(kW, place.w);
  set(kH, place.h);
  set(kFull, fullscreen ? 1 : 0);
}

}  // namespace bb
