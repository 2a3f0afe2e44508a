#pragma once
// The character animator's parameters that the ring's behaviours and the clip choice read or write
// every frame, as this engine's ids: interned once per engine, not once per call.
#include "platform/Animator.h"

namespace bb {

class Engine;

struct CharacterParams {
  explicit CharacterParams(Engine& e);
  static const CharacterParams& of(Engine& e);
  Animator::ParamId jump, jumpEnd, walk, dance, upperCut;
};

}  // namespace bb
