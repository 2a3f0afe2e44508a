#pragma once
// Physics and navigation plug into the engine (Engine::addSystem) through this interface, so the core
// stays free of them and the systems' own headers need no more of the engine than a declaration.
#include "platform/Math.h"

namespace bb {

class Entity;
struct RaycastHit;

class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  // A scene was just built (or cleared); rebuild per-scene state.
  virtual void sceneLoaded() {}
  virtual void sceneUnloading() {}
  // One fixed step: push transforms, step, write back, deliver events.
  virtual void fixedStep() {}
  // The entity whose collider is first along the ray, for pointer presses.
  virtual Entity* pick(Vec3 /*origin*/, Vec3 /*dir*/) { return nullptr; }
  // Closest collider along a ray (see platform/RigidBody.h); false when this system has none.
  virtual bool raycast(Vec3 /*origin*/, Vec3 /*dir*/, float /*length*/, RaycastHit& /*out*/) { return false; }
};

}  // namespace bb
