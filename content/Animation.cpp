// Character clips and the state choice. Priority, highest first: the uppercut while "UpperCut" is
// set; the jump from the frame "Jump" is raised until "JumpEnd" (the landing) is set; the dance; the
// walk; idle. The uppercut loops so that a fighter that keeps punching restarts the clip, and its
// events come again on every pass.
#include "content/Animation.h"

#include "content/RingTuning.h"
#include "ring/CharacterParams.h"

namespace bb {

namespace {

std::shared_ptr<const AnimatorController> build(const char* upperCutEvent, const char* animEndEvent, float lands) {
  using namespace tuning;
  auto c = std::make_shared<AnimatorController>();
  c->clips = {
      Clip{"Idle", kIdleClip, true, {}},
      Clip{"Walk", kWalkClip, true, {}},
      Clip{"Jump", kJumpClip, false, {}},
      Clip{"Dance", kDanceClip, true, {}},
      Clip{"UpperCut", kUpperCutClip, true, {{lands, upperCutEvent}, {kUpperCutEnds, animEndEvent}}},
  };
  c->choose = [](const Animator& a) -> std::string_view {
    const CharacterParams& ids = CharacterParams::of(a.engine());
    if (a.getBool(ids.upperCut)) {
      return "UpperCut";
    }
    const bool landed = a.getBool(ids.jumpEnd);
    if (a.getBool(ids.jump) && !landed) {
      return "Jump";
    }
    if (a.currentClip() && a.currentClip()->name == "Jump" && !landed) {
      return "Jump";
    }
    if (a.getBool(ids.dance)) {
      return "Dance";
    }
    if (a.getBool(ids.walk)) {
      return "Walk";
    }
    return "Idle";
  };
  return c;
}

}  // namespace

std::shared_ptr<const AnimatorController> characterController(bool enemy) {
  static const auto player = build("UpperCut", "AnimEnd", tuning::kUpperCutLands);
  static const auto foe = build("UpperCutEnemy", "AnimEndEnemy", tuning::kEnemyUpperCutLands);
  return enemy ? foe : player;
}

}  // namespace bb
