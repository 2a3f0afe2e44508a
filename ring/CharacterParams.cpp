/*
 * Resolves the animator's parameter names to ids in the constructor; of() hands out the instance
 * that stateOf keeps for the engine.
 */
#include "ring/CharacterParams.h"

#include "platform/RunState.h"

namespace bb {

CharacterParams::CharacterParams(Engine& e)
    : jump(paramIdOf(e, "Jump")),
      jumpEnd(paramIdOf(e, "JumpEnd")),
      walk(paramIdOf(e, "Walk")),
      dance(paramIdOf(e, "Dance")),
      upperCut(paramIdOf(e, "UpperCut")) {}

const CharacterParams& CharacterParams::of(Engine& e) { return stateOf<CharacterParams>(e); }

}  // namespace bb
