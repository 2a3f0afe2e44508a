#include "ring/WinCamera.h"

#include "flow/Settings.h"
#include "platform/Entity.h"
#include "platform/RunState.h"

namespace bb {

void WinCamera::onUpdate() {
  if (stateOf<PlayerSettings>(engine()).reducedMotion) {
    return;  // a calm screen: the end shot holds still
  }
  const Vec3 offset = entity().position() - target;
  const Quat turn = glm::angleAxis(glm::radians(degreesPerSecond * deltaTime()), Vec3(0, 1, 0));
  const Vec3 next = turn * offset;
  entity().setPosition(target + next);
  entity().setRotation(lookRotation(-next));
}

}  // namespace bb
