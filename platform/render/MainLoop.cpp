#include "platform/render/MainLoop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <utility>

namespace bb::render {

#ifdef __EMSCRIPTEN__

namespace {
struct Loop {
  std::function<bool()> pass;
  std::function<void()> last;
};

void onFrame(void* arg) {
  auto* loop = static_cast<Loop*>(arg);
  if (loop->pass()) return;
  emscripten_cancel_main_loop();
  loop->last();
}
}  // namespace

void runMainLoop(std::function<bool()> pass, std::function<void()> last) {
  // Kept for the life of the page; the loop ends with it.
  auto* loop = new Loop{std::move(pass), std::move(last)};
  // 0: at the display's rate (animation frames); true: do not return, so the caller's stack lives on.
  emscripten_set_main_loop_arg(onFrame, loop, 0, true);
}

#else

// NOLINTNEXTLINE(performance-unnecessary-value-param): a small test or loop helper
void runMainLoop(std::function<bool()> pass, std::function<void()> last) {
  while (pass()) {
  }
  last();
}

#endif

}  // namespace bb::render
