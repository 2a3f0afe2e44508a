#pragma once
// The window's icon: the 64-pixel PNG of dist/icons, built into the binary.
#include <cstdint>
#include <vector>

struct SDL_Window;

namespace bb {

// The icon's RGBA pixels, rows top first; empty when it cannot be decoded.
std::vector<std::uint8_t> windowIconPixels(int& width, int& height);
// Shows it on the window (title bar, task switcher); false when it could not be made.
bool setWindowIcon(SDL_Window* window);

}  // namespace bb
