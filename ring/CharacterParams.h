#pragma once
// The character animator's parameters that the ring's behaviours and the clip choice read or write
// every frame, as this engine's ids: interned once per engine, not once per call.
#include "platform/Animator.h"
#include "platform/Engine.h"

namespace bb {

struct CharacterParams {
  explicit CharacterParams(Engine& e)
      : jump(e.paramId("Jump")),
        jumpEnd(e.paramId("JumpEnd")),
        walk(e.paramId("Walk")),
        dance(e.paramId("Dance")),
        upperCut(e.paramId("UpperCut")) {}
  static const CharacterParams& of(Engine& e) { return e.state<CharacterParams>(); }
  Animator::ParamId jump, jumpEnd, walk, dance, upperCut;
};

}  // namespace bb
