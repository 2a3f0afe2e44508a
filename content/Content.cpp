#include "content/Content.h"

#include "content/Level.h"

namespace bb {

void buildSplash(Engine& e);

namespace {
void buildLevel(Engine& e) {
  LevelRefs refs;
  buildUi(e, refs);
  buildLevelWorld(e, refs);
}
}  // namespace

void registerContent(Engine& engine) {
  registerGameTemplates(engine);
  engine.addScene(kSplashScene, buildSplash);
  engine.addScene(kLevelScene, buildLevel);
}

}  // namespace bb
