#include "flow/CameraWork.h"

#include <cmath>

#include "flow/Settings.h"
#include "platform/Camera.h"
#include "platform/RigidBody.h"

namespace bb {

namespace {

// One step of a critically damped spring towards `target`, solved exactly, so any frame time is
// stable.
template <class T>
void spring(T& x, T& v, T target, float rate, float dt) {
  const T y = x - target;
  const T k = v + rate * y;
  const float e = std::exp(-rate * dt);
  x = target + (y + k * dt) * e;
  v = (v - rate * k * dt) * e;
}

}  // namespace

void CameraWork::onUpdate() {
  Camera* cam = entity().get<Camera>();
  if (!cam) {
    return;
  }
  const bool calm = runState<PlayerSettings>().reducedMotion;
  const Entity* flyer = scene().findWithTag("Player2");
  bool follow = flyer && !calm && !pointerHeld() && !shared().RingScript.GameOver;
  if (follow) {
    const Vec3 d = flyer->position() - ringCentre;
    const RigidBody* body = flyer->get<RigidBody>();
    const bool descending = body && body->velocity().y < 0.0f;
    follow = !(descending && std::abs(d.x) < ringHalf && std::abs(d.z) < ringHalf);
  }
  Vec3 target(0.0f);
  float zoom = 1.0f;
  if (follow) {
    const Vec3 way = flyer->position() - restFocus;
    // Forward and a little up with it: the ring comes closer while the pad does not loom.
    target = followShare * Vec3(way.x, 0.4f * std::abs(way.z), way.z);
    zoom = followZoom;
  }
  if (calm) {
    offset_ = offsetSpeed_ = Vec3(0.0f);
    zoom_ = 1.0f;
    zoomSpeed_ = 0.0f;
  } else {
    const float rate = follow ? followRate : returnRate;
    const float dt = deltaTime();
    spring(offset_, offsetSpeed_, target, rate, dt);
    spring(zoom_, zoomSpeed_, zoom, rate, dt);
    if (!follow && glm::length(offset_) < 0.02f && std::abs(zoom_ - 1.0f) < 5e-4f) {
      offset_ = offsetSpeed_ = Vec3(0.0f);  // home: exactly the placed camera again
      zoom_ = 1.0f;
      zoomSpeed_ = 0.0f;
    }
  }
  cam->shotOffset = offset_;
  cam->shotZoom = zoom_;
}

}  // namespace bb
