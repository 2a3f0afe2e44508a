/*
 * The handler stores the signal's number in one flag and does nothing else; ordinary code polls
 * that flag and turns it into a message and an exit code.
 */
#include "app/StopSignal.h"

#include <signal.h>

#include <csignal>
#include <cstdio>
#include <initializer_list>

namespace bb {

namespace {
volatile std::sig_atomic_t gStop = 0;
void onStop(int sig) { gStop = sig; }
}  // namespace

void catchStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = onStop;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM}) {
    ::sigaction(sig, &sa, nullptr);
  }
}

int stopSignal() { return gStop; }

int reportStop() {
  const int sig = gStop;
  std::fprintf(stderr, "bounce-brawl: stopped by %s\n",
               sig == SIGINT    ? "SIGINT"
               : sig == SIGTERM ? "SIGTERM"
                                : "a signal");
  // SIGINT is 2, giving 130; SIGTERM is 15, giving 143.
  return 128 + sig;
}

}  // namespace bb
