#pragma once
// Builders of the level scene's parts. Each subsystem's content lives in its own file; the level
// builder calls them in order and they share the references that cross subsystems through LevelRefs.
namespace bb {
class Engine;
class Entity;
}  // namespace bb

namespace bb {

class MenuManager;
class IntroCard;
namespace tuning {
struct RingShape;
}

struct LevelRefs {
  MenuManager* menu = nullptr;
  IntroCard* intro = nullptr;  // given the level's new kinds by the world's builder
  Entity* canvas = nullptr;
  // UI entities other parts refer to
  Entity* startObj = nullptr;
  Entity* closeDragPanel = nullptr;
  Entity* clickCloseBtn = nullptr;
  Entity* closedragobj = nullptr;
  Entity* nextLevelPanel = nullptr;
  Entity* gameOverPanel = nullptr;
  Entity* blueBar = nullptr;
  Entity* redBar = nullptr;
  Entity* camera = nullptr;
  Entity* stars[3] = {};      // the win panel's stars
  Entity* newBest = nullptr;  // shown on the win panel when the win beat the level's best
};

// content/Ui.cpp: the canvas, start screen, settings, tutorial, level counter, bars, end panels.
void buildUi(Engine& e, LevelRefs& refs);
// Templates of every part, registered once per engine.
void registerUiTemplates(Engine& e);
void registerGameTemplates(Engine& e);
// content/Ring.cpp: the ring's floor (of that variant), its bars, effects and end camera; and the
// boss's arrival on a boss level.
void buildRing(Engine& e, LevelRefs& refs, const tuning::RingShape& shape);
void buildBossArrival(Engine& e);
// The rest of the level; each is a no-op until its subsystem's content is there.
void buildLevelWorld(Engine& e, LevelRefs& refs);

}  // namespace bb
