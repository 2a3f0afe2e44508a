/*
 * Turns one press, drag and release into a single push on the character's body, gated by two
 * shared flags. Delay silences all three pointer hooks, while isShoot stops the preview and a
 * second push. Both are only set here; FirstTranbolines clears them, so a further launch waits for
 * the trampoline.
 */
#include "launch/DragAndShoot.h"

#include "launch/DrawTrajectory.h"

namespace bb {

namespace {
Vec3 pixels(const PointerEvent& e) { return {e.position.x, e.position.y, 0.0f}; }
}  // namespace

void DragAndShoot::onStart() { rb = entity().get<RigidBody>(); }

void DragAndShoot::onPointerDown(const PointerEvent& e) {
  if (shared().DragAndShoot.Delay) {
    return;
  }
  mousePressDownPos = pixels(e);
}

void DragAndShoot::onPointerDrag(const PointerEvent& e) {
  const auto& launcher = shared().DragAndShoot;
  if (launcher.Delay || launcher.isShoot) {
    return;
  }
  const Vec3 d = pixels(e) - mousePressDownPos;
  const Vec3 forceVector(d.x * forceMultiplier, d.y * forceMultiplier, d.y * forceMultiplier);
  const RigidBody* body = rb.get();
  if (!body) {
    return;  // nothing to preview without a body (scene content fault)
  }
  const Vec3 start = entity().position();
  shared().DrawTrajectory.Instance.call([&](DrawTrajectory& t) { t.UpdateTrajectory(forceVector, *body, start); });
}

void DragAndShoot::onPointerUp(const PointerEvent& e) {
  SharedState& s = shared();
  if (s.DragAndShoot.Delay) {
    return;
  }
  s.DrawTrajectory.Instance.call([](DrawTrajectory& t) { t.HideLine(); });
  mouseReleasePos = pixels(e);
  // Press minus release, the reverse of the drag vector used for the preview: a press at (500,
  // 800) released at (480, 600) gives (20, 200), a push of (20, 200, 200) x speed.
  Shoot(mousePressDownPos - mouseReleasePos);
  s.CharacterSpawn.setAll(true);
  setBoolOn("CircularSimple", "Bar", false);
  s.DragAndShoot.Delay = true;
}

void DragAndShoot::Shoot(Vec3 Force) {
  bool& isShoot = shared().DragAndShoot.isShoot;
  if (isShoot) {
    return;
  }
  rb.call([&](RigidBody& body) { body.addForce(Vec3(Force.x * speed, Force.y * speed, Force.y * speed)); });
  isShoot = true;
}

}  // namespace bb
