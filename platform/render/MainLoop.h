#pragma once
// Drives the windowed client's frames. On the desktop it is a plain loop: `pass` runs until it
// returns false, then `last` runs and runMainLoop returns. A browser cannot block in a loop: there the
// page's animation frames call `pass`, runMainLoop never returns (the caller's locals stay alive for
// the passes), and `last` runs once after the final pass, leaving the last frame on the page.
#include <functional>

namespace bb::render {

void runMainLoop(std::function<bool()> pass, std::function<void()> last);

// True where runMainLoop returns to its caller.
#ifdef __EMSCRIPTEN__
inline constexpr bool kMainLoopReturns = false;
#else
inline constexpr bool kMainLoopReturns = true;
#endif

}  // namespace bb::render
