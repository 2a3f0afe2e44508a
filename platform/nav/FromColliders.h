#pragma once
// What navigation reads from the scene's colliders: the walkable boxes its mesh is built from, and
// where an agent's feet are below its entity.
#include <vector>

#include "platform/Entity.h"
#include "platform/Scene.h"
#include "platform/nav/NavWorld.h"

namespace bb {

// The static box colliders marked walkable (triggers are not), in world space. Walkable colliders of
// other shapes are reported on stderr and left out; those on a rigid body move, so they are not part
// of a static mesh.
std::vector<nav::WalkableBox> walkableBoxes(const Scene& scene);

// Height of the entity's origin above its feet: the bottom of its first solid collider, upright
// (0 without one).
float feetOffset(const Entity& e);

}  // namespace bb
