#include "ring/CharacterParams.h"

#include "platform/Engine.h"

namespace bb {

CharacterParams::CharacterParams(Engine& e)
    : jump(e.paramId("Jump")),
      jumpEnd(e.paramId("JumpEnd")),
      walk(e.paramId("Walk")),
      dance(e.paramId("Dance")),
      upperCut(e.paramId("UpperCut")) {}

const CharacterParams& CharacterParams::of(Engine& e) { return e.state<CharacterParams>(); }

}  // namespace bb
