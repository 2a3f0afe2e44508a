#pragma once
// The characters' animation graph: idle, walk, jump, dance and uppercut clips chosen from the
// animator parameters "UpperCut", "Jump", "JumpEnd", "Dance" and "Walk" ("Speed" scales playback).
#include <memory>

#include "platform/Animator.h"

namespace bb {

// Shared controller of one side's characters. The uppercut clip raises "UpperCut" when the blow lands
// and "AnimEnd" when it is over; on the enemy's controller the events are "UpperCutEnemy" and
// "AnimEndEnemy", the operations of the enemy fighters.
std::shared_ptr<const AnimatorController> characterController(bool enemy);

}  // namespace bb
