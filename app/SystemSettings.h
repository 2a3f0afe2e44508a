#pragma once
// What the desktop or the browser asks of the game's look, read once at start.
#include <cstdlib>
#include <functional>

namespace bb {

// True when the system asks for less motion: BB_REDUCED_MOTION=1 (the web page sets it from
// prefers-reduced-motion), else GTK's gtk-enable-animations switched off in its settings.ini.
bool systemAsksReducedMotion(const std::function<const char*(const char*)>& getenv = std::getenv);

}  // namespace bb
