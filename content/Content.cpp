#include "content/Content.h"

#include "content/InputTuning.h"
#include "content/Ladder.h"
#include "content/Level.h"
#include "flow/Progress.h"
#include "platform/Engine.h"
#include "platform/nav/NavSystem.h"

namespace bb {

void buildSplash(Engine& e);

namespace {
void buildLevel(Engine& e) {
  // The recipe is chosen first: the builders and the templates they clone read it.
  enterLevel(e);
  // The daily level is the same for every player that day: its draws start from the day's seed.
  if (const DailyRun& daily = e.state<DailyRun>(); daily.day != 0) {
    e.random().seed(dailySeed(daily.day));
  }
  LevelRefs refs;
  buildUi(e, refs);
  buildLevelWorld(e, refs);
}
}  // namespace

void registerContent(Engine& engine) {
  addWorldSystems(engine);  // navigation before physics: its velocities reach the same step
  registerGameTemplates(engine);
  engine.setPickSlop(tuning::kPickSlop);
  engine.addScene(kSplashScene, buildSplash);
  engine.addScene(kLevelScene, buildLevel);
}

}  // namespace bb
