#pragma once
// Thread CPU time, for the engine's own cost counters (benchmarks set them beside the frame): time
// the thread spent running, not waiting, so numbers taken on a busy machine still compare.
#include <chrono>
#include <ctime>

namespace bb {

inline double threadSeconds() {
#ifdef CLOCK_THREAD_CPUTIME_ID
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0) {
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
  }
#endif
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace bb
