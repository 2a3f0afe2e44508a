#include "app/AutoPlayer.h"

#include "flow/SharedState.h"
#include "platform/Camera.h"

namespace bb {

namespace {
constexpr double kMenuPause = 0.6;    // seconds between menu presses, so a reload can land
constexpr double kHoldTime = 0.35;    // seconds a drag is held before the release
constexpr float kDragMinY = 110.0f;   // pixels of downward drag (the launch pulls up and forward)
constexpr float kDragMaxY = 290.0f;
constexpr float kDragSideways = 70.0f;

bool hasBehaviour(const Entity& e, std::string_view type) {
  for (auto& c : e.components())
    if (!c->destroyPending() && c->typeName() == type) return true;
  return false;
}
}  // namespace

Entity* readyLauncher(Engine& engine, Vec2& px) {
  const SharedState& s = engine.state<SharedState>();
  if (s.DragAndShoot.Delay || !s.MenuManager.StartGameBool) return nullptr;
  Entity* launcher = engine.scene().findWithTag("Player");
  if (!launcher || !hasBehaviour(*launcher, "DragAndShoot")) return nullptr;
  Camera* cam = engine.scene().first<Camera>();
  if (!cam || !cam->worldToScreen(launcher->position(), engine.screenSize(), px)) return nullptr;
  return launcher;
}

AutoPlayer::AutoPlayer(Engine& engine, uint64_t seed) : engine_(engine), random_(seed ^ 0xA5A5A5A5ull) {}

void AutoPlayer::pointerStage() {
  const double now = engine_.time().time;
  if (phase_ == Phase::Dragging) {
    const double left = releaseAt_ - now;
    const Vec2 p = engine_.pointerPosition();
    if (left <= 0.0) {
      engine_.pointerMove(dragTarget_);
      engine_.pointerRelease(dragTarget_);
      phase_ = Phase::Idle;
      nextActionAt_ = now + 1.0;
    } else {
      // Ease towards the target like a thumb would.
      engine_.pointerMove(p + (dragTarget_ - p) * 0.5f);
    }
    return;
  }
  if (now < nextActionAt_) return;
  for (const char* b : {"NextLevel", "Retry", "Play"}) {
    if (engine_.clickButton(b)) {
      nextActionAt_ = now + kMenuPause;
      return;
    }
  }
  SharedState& s = engine_.state<SharedState>();
  Vec2 px;
  if (!readyLauncher(engine_, px)) return;
  // Give the crowd a few spawns before launching, varied per launch.
  if (s.CharacterSpawn.i < random_.range(1, 6) && random_.range(0, 8) != 0) {
    nextActionAt_ = now + 0.5;
    return;
  }
  engine_.pointerPress(px);
  dragTarget_ = px + Vec2(random_.range(-kDragSideways, kDragSideways), -random_.range(kDragMinY, kDragMaxY));
  releaseAt_ = now + kHoldTime;
  phase_ = Phase::Dragging;
}

}  // namespace bb
