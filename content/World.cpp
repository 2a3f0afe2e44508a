// The level's world: camera, characters, course, ring and crowds. Each subsystem's content has its
// own file; this one calls them in order.
#include <iterator>

#include "content/Ladder.h"
#include "content/Layout.h"
#include "content/Level.h"
#include "content/RingTuning.h"
#include "flow/CameraWork.h"
#include "flow/IntroCard.h"
#include "platform/Camera.h"
#include "platform/RunState.h"
#include "platform/Scene.h"

namespace bb {

void registerCharacterTemplates(Engine& e);  // content/Characters.cpp
void registerCourseTemplates(Engine& e);     // content/Course.cpp
void registerRingTemplates(Engine& e);       // content/Ring.cpp
void buildCourse(Engine& e, LevelRefs& refs);
void buildCrowds(Engine& e, LevelRefs& refs);  // content/Crowds.cpp

void registerGameTemplates(Engine& e) {
  registerCharacterTemplates(e);
  registerCourseTemplates(e);
  registerRingTemplates(e);
}

void buildLevelWorld(Engine& e, LevelRefs& refs) {
  Entity& cam = sceneOf(e).create("Camera");
  cam.setPosition(layout::kCameraPosition);
  cam.setEulerAngles(layout::kCameraEuler);
  auto& lens = cam.add<Camera>(layout::kCameraFov);
  lens.frame.assign(std::begin(layout::kCameraFrame), std::end(layout::kCameraFrame));
  lens.frameMargin = layout::kCameraFrameMargin;
  const LevelRecipe& recipe = stateOf<CurrentLevel>(e).recipe;
  lens.background = recipe.theme.sky;
  auto& work = cam.add<CameraWork>();
  work.restFocus = layout::kPlayerLaunchSpot;  // the shot starts moving from the release
  work.followShare = layout::kCameraFollowShare;
  work.followZoom = layout::kCameraFollowZoom;
  work.ringHalf = layout::kRingHalf + 2.0f;  // the ropes and a little air outside them
  refs.camera = &cam;
  buildCourse(e, refs);
  buildRing(e, refs, tuning::ringShape(recipe.ring));
  buildCrowds(e, refs);
  if (recipe.boss) {
    buildBossArrival(e);
  }
  // The cards of what this level brings that a player may not have met: its new board kinds, its
  // ring, its boss (each shown once per player).
  if (refs.intro) {
    for (const BoardKind& k : kBoardKinds) {
      if (*k.intro && kindOnLevel(recipe, k.id)) {
        refs.intro->intros.push_back({k.tag, k.intro});
      }
    }
    const tuning::RingShape& ring = tuning::ringShape(recipe.ring);
    if (*ring.intro) {
      refs.intro->intros.push_back({std::string("Ring.") + ring.name, ring.intro});
    }
    if (recipe.boss) {
      refs.intro->intros.push_back({"Boss", tuning::kBossIntro});
    }
  }
}

}  // namespace bb
