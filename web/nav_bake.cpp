// The page's baked navigation: the ring's mesh of every variant the ladder plays, built by the
// page's own code (this runs in node at build time) as a level's first load builds it, and written
// as kept tiles that the page keeps again at its start (app/main.cpp), so a phone's first level
// loads without building one. The page reuses a tile only for exactly the inputs it was built from.
// usage: nav-bake-node OUT
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Session.h"
#include "content/Ladder.h"
#include "platform/nav/NavWorld.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nav-bake-node OUT\n");
    return 2;
  }
  std::set<std::string> rings;
  for (int level = 1; level <= bb::kDesignedLevels + 10 * bb::kLadderRounds; ++level) {
    if (!rings.insert(bb::levelRecipe(level).ring).second) {
      continue;
    }
    // The built-in player presses Play, which loads the level and its ring.
    bb::Options o;
    o.headless = true;
    o.autoplay = true;
    o.seed = 1;
    o.level = level;
    o.untilSeconds = 6.0;
    std::ostringstream out, err;
    bb::Session s(o, out, err);
    if (!s.init()) {
      std::fprintf(stderr, "nav-bake: level %d did not start: %s\n", level, err.str().c_str());
      return 1;
    }
    while (!s.finished()) {
      s.frame(1.0 / 60.0);
    }
  }
  const std::vector<unsigned char> tiles = bb::nav::keptTiles();
  std::ofstream f(argv[1], std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(tiles.data()), std::streamsize(tiles.size()));
  f.close();
  std::string error;
  if (!f || !bb::nav::keepTiles(tiles, error)) {
    std::fprintf(stderr, "nav-bake: %s could not be written%s\n", argv[1], error.empty() ? "" : (": " + error).c_str());
    return 1;
  }
  std::printf("nav-bake: %zu ring variants, %zu bytes in %s\n", rings.size(), tiles.size(), argv[1]);
  return 0;
}
