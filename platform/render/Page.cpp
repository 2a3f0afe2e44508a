#include "platform/render/Page.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace bb::render::page {

#ifdef __EMSCRIPTEN__

// The page's side is in web/index.html (Module.bb*); a page without it simply does without.
void levelPlaying(bool playing) {
  static int told = -1;  // one page, one game
  if (int(playing) == told) {
    return;
  }
  told = int(playing);
  EM_ASM(
      {
        if (Module.bbLevelPlaying) Module.bbLevelPlaying(!!$0);
      },
      told);
}

void vibrate(int milliseconds) {
  EM_ASM(
      {
        if (navigator.vibrate) navigator.vibrate($0);
      },
      milliseconds);
}

bool audioOpen(int sampleRate) {
  return EM_ASM_INT({ return Module.bbAudioOpen ? Module.bbAudioOpen($0) : 0; }, sampleRate) != 0;
}

int audioQueued() {
  return EM_ASM_INT({ return Module.bbAudioQueued(); });
}

void audioPush(const float* samples, int count) {
  EM_ASM({ Module.bbAudioPush(HEAPF32.slice($0 >> 2, ($0 >> 2) + $1)); }, samples, count);
}

#else

void levelPlaying(bool) {}
void vibrate(int) {}
bool audioOpen(int) { return false; }
int audioQueued() { return 0; }
void audioPush(const float*, int) {}

#endif

}  // namespace bb::render::page
