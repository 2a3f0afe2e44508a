/*
 * Passes calls from the game to JavaScript hooks on the page through EM_ASM, or does nothing in a
 * build without Emscripten. The calls made every frame keep the last state sent in a static and
 * return early when it is unchanged. The audio calls need audioOpen to have returned true first.
 */
#include "platform/render/Page.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cmath>
#endif

namespace bb::render::page {

#ifdef __EMSCRIPTEN__

// The page's side is in web/index.html (Module.bb*); a page without it simply does without.
void levelPlaying(bool playing) {
  // -1 equals neither 0 nor 1, so the first call is always passed on.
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

void offerRecording(bool shown, const float (&where)[4], const std::string& label, const std::string& file) {
  static std::string told;  // one page, one game
  // While hidden, the key leaves out label and place, so only a new file name counts; rounding to
  // ten-thousandths makes 0.25 and 0.25002 both 2500.
  std::string now = file + '\n' + (shown ? label : std::string());
  for (const float v : where) {
    now += shown ? ' ' + std::to_string(std::lround(v * 10000.0f)) : std::string();
  }
  if (now == told) {
    return;
  }
  told = now;
  EM_ASM(
      {
        if (Module.bbRecording) Module.bbRecording(!!$0, [ $1, $2, $3, $4 ], UTF8ToString($5), UTF8ToString($6));
      },
      shown, where[0], where[1], where[2], where[3], label.c_str(), file.c_str());
}

std::string glRenderer() {
  char name[256] = {};
  EM_ASM(
      {
        const gl = Module.ctx;
        const info = gl && gl.getExtension("WEBGL_debug_renderer_info");
        if (info) stringToUTF8(String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)), $0, $1);
      },
      name, int(sizeof name));
  return name;
}

bool audioOpen(int sampleRate) {
  return EM_ASM_INT({ return Module.bbAudioOpen ? Module.bbAudioOpen($0) : 0; }, sampleRate) != 0;
}

int audioQueued() {
  return EM_ASM_INT({ return Module.bbAudioQueued(); });
}

void audioPush(const float* samples, int count) {
  // HEAPF32 is indexed in floats, so byte address 4096 becomes index 1024; slice copies, so the
  // caller may reuse its buffer at once.
  EM_ASM({ Module.bbAudioPush(HEAPF32.slice($0 >> 2, ($0 >> 2) + $1)); }, samples, count);
}

#else

void levelPlaying(bool) {}
void vibrate(int) {}
void offerRecording(bool, const float (&)[4], const std::string&, const std::string&) {}
std::string glRenderer() { return {}; }
bool audioOpen(int) { return false; }
int audioQueued() { return 0; }
void audioPush(const float*, int) {}

#endif

}  // namespace bb::render::page
