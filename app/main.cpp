// bounce-brawl: the windowed game, or the same game headless for tests, scenarios and benchmarks.
#include <cstdio>
#include <iostream>

#include "app/Session.h"
#include "app/StopSignal.h"

#ifdef BB_HAVE_WINDOW
namespace bb {
int runWindowed(Session& session);
}
#endif

#ifdef BB_BAKED_NAVIGATION
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/nav/NavWorld.h"

namespace {

// The rings' navigation meshes the page ships, baked by this same code (web/nav_bake.cpp): kept
// before any level loads, so that a phone's first level need not build its ring's mesh.
void keepBakedNavigation() {
  std::ifstream f(BB_BAKED_NAVIGATION, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::string error = "it is missing";
  if (!f.is_open() || !bb::nav::keepTiles(bytes, error)) {
    std::fprintf(stderr, "bounce-brawl: the baked navigation meshes are left unused (%s); each ring builds its own\n",
                 error.c_str());
  }
}

}  // namespace
#endif

int main(int argc, char** argv) {
  std::string error, info;
  auto opts = bb::parseOptions(argc, argv, error, info);
  if (!opts) {
    std::fprintf(stderr, "bounce-brawl: %s\n", error.c_str());
    return 2;
  }
  if (!info.empty()) {
    std::fputs(info.c_str(), stdout);
    return 0;
  }
  bb::catchStopSignals();
#ifdef BB_BAKED_NAVIGATION
  keepBakedNavigation();
#endif
  bb::Session session(*opts, std::cout, std::cerr);
  if (!session.init()) {
    return session.exitCode();
  }
  if (!opts->headless) {
#ifdef BB_HAVE_WINDOW
    // The window starts its recording once it is up.
    return bb::runWindowed(session);
#else
    std::fprintf(stderr, "bounce-brawl: this build has no window; run with --headless\n");
    return 1;
#endif
  }
  if (!session.beginRecording()) {
    return session.exitCode();
  }
  const double dt = 1.0 / opts->fps;
  while (!session.finished() && !bb::stopSignal()) {
    session.frame(dt);
  }
  if (session.options().autoplay || session.options().untilOutcome) {
    session.summary();
  }
  const int code = session.close();
  return bb::stopSignal() ? bb::reportStop() : code;
}
