/*
 * Two gates drive the hooks: `Delay` in the shared state, which limits the timer and the contact
 * hooks to a launch under way, and `control`, which lets the trigger reports act. The timer opens
 * the second gate, and a "Player" inside the trigger closes it again. Leaving the trigger is bound
 * by neither gate.
 */
#include "launch/FirstTranbolines.h"

#include "launch/DragAndShoot.h"
#include "launch/DrawTrajectory.h"
#include "platform/Animator.h"

namespace bb {

namespace {
void setJump(const EntityRef& who, bool v) {
  // Looked up on each call, because the entity can be destroyed while the routine waits for the
  // end of the frame.
  Entity* e = who.get();
  if (!e || e->destroyPending()) {
    return;
  }
  if (auto* a = e->get<Animator>()) {
    a->setBool("Jump", v);
  }
}
}  // namespace

void FirstTranbolines::onStart() {
  starttime = 0.6f;
  control = false;
}

void FirstTranbolines::onUpdate() {
  if (!shared().DragAndShoot.Delay) {
    return;
  }
  if (time > 0.0f) {
    time -= deltaTime();
  }
  // Tested after the subtraction, so the frame that uses up the time also arms. Reloading leaves
  // `control` set: it stays armed until a "Player" report clears it.
  if (time <= 0.0f) {
    control = true;
    time = starttime;
  }
}

void FirstTranbolines::onCollisionStay(const Collision& c) {
  if (!shared().DragAndShoot.Delay || !c.other || !c.other->compareTag("Player")) {
    return;
  }
  shared().DragAndShoot.isShoot = false;
  setBoolOn("CircularSimple", "Bar", true);
}

void FirstTranbolines::onCollisionExit(const Collision& c) {
  if (!shared().DragAndShoot.Delay || !c.other || !c.other->compareTag("Player")) {
    return;
  }
  shared().CharacterSpawn.setAll(true);
  setBoolOn("CircularSimple", "Bar", false);
}

void FirstTranbolines::onTriggerStay(Entity& other) {
  if (!control) {
    return;
  }
  SharedState& s = shared();
  if (other.compareTag("Player")) {
    s.CharacterSpawn.setAll(false);
    control = false;
    time = starttime;
    s.DragAndShoot.Delay = false;
  }
  if (other.compareTag("Player2")) {
    s.DragAndShoot.Delay = false;
  }
}

void FirstTranbolines::onTriggerExit(Entity& other) {
  jump(EntityRef(other));
  if (other.compareTag("Player")) {
    // The entity, its body and its flight stay; only the launcher goes.
    destroy(other.get<DragAndShoot>());
    destroy(other.get<DrawTrajectory>());
    // From here on the contact hooks ignore this entity, and a later exit skips the removals
    // above.
    other.setTag("Player2");
  }
  shared().RandomTranbolin.closedrag = true;
}

Routine FirstTranbolines::jump(EntityRef who) {
  setJump(who, true);
  co_await endOfFrame();
  setJump(who, false);
}

}  // namespace bb
