// Navigation's view of the scene's colliders; see FromColliders.h.
#include "platform/nav/FromColliders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/RigidBody.h"

namespace bb {

// Filters the scene's colliders down to static, solid boxes and turns each into a world-space
// center, half extents and rotation for the mesh build.
std::vector<nav::WalkableBox> walkableBoxes(const Scene& scene) {
  std::vector<nav::WalkableBox> boxes;
  for (Collider* c : scene.componentsOf<Collider>()) {
    if (!c->walkable || c->isTrigger) {
      continue;
    }
    if (c->shape != ColliderShape::Box) {
      std::fprintf(stderr, "navigation: walkable collider on \"%s\" is not a box; left out of the mesh\n",
                   c->entity().name().c_str());
      continue;
    }
    if (c->attachedRigidbody()) {
      continue;  // moving geometry: not part of a static mesh
    }
    const Entity& e = c->entity();
    nav::WalkableBox b;
    b.center = Vec3(e.localToWorld() * Vec4(c->center, 1.0f));
    // A mirrored scale would make a half extent negative, and acceptBoxes skips such boxes: size 4
    // at scale -2 gives 4, not -4.
    b.halfExtents = glm::abs(c->size * 0.5f * e.lossyScale());
    b.rotation = e.rotation();
    boxes.push_back(b);
  }
  return boxes;
}

float feetOffset(const Entity& e) {
  for (Collider* c : e.getAll<Collider>()) {
    if (c->isTrigger) {
      continue;
    }
    // A sphere's size.x is used whole, as its radius, while other shapes halve their full height.
    const float half = c->shape == ColliderShape::Sphere ? c->size.x : c->size.y * 0.5f;
    // Height 2, center.y 0.25 and scale 2 give (1 - 0.25) * 2 = 1.5; a collider wholly above the
    // origin gives 0.
    return std::max(0.0f, (half - c->center.y) * std::abs(e.lossyScale().y));
  }
  return 0.0f;
}

}  // namespace bb
