#pragma once
// A level-like scene for the demo and the benchmark: floor, ring with posts and ropes, two
// crowds of simple characters, their shadows. Built as plain lists each frame, the way the
// client will hand entities to the renderer.
#include <vector>

#include "platform/render/Renderer.h"

namespace bb::render::demo {

struct Character {
  Vec3 position;
  float yaw;  // degrees
  bool blue;
  float phase;  // animation offset
};

// `count` characters, half blue at negative z, half red at positive z, in and around the ring.
std::vector<Character> makeCrowd(int count, unsigned seed = 7);

// The camera looking from the player's launch spot towards the ring.
Camera levelCamera();

void submitArena(Renderer& r);
// Appends the parts of one character (body, head, eyes, arms) and its ground shadow.
void submitCharacter(Renderer& r, const Character& c, float time);

}  // namespace bb::render::demo
