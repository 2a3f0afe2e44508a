/*
 * Handles what touches the ring: landing characters become fighters, spheres burst into a splash,
 * and resting characters get their jump flags settled. onCollisionEnter chooses by tag and arm
 * adds the fighter behaviour and its agent, from where Fighter takes over. The landed_ set keeps
 * the outcome's landing counts to one per entity.
 */
#include "ring/RingScript.h"

#include <cstdio>

#include "flow/Outcome.h"
#include "platform/Animator.h"
#include "platform/NavAgent.h"
#include "platform/RigidBody.h"
#include "ring/CharacterParams.h"
#include "ring/Enemy.h"
#include "ring/PLAYERAI.h"

namespace bb {

void RingScript::onStart() {
  shared().RingScript.GameOver = false;
  landed_.clear();
  std::string missing;
  if (!bluesplash) {
    missing += " bluesplash";
  }
  if (!redsplash) {
    missing += " redsplash";
  }
  if (!ClickCloseBtn) {
    missing += " ClickCloseBtn";
  }
  if (!missing.empty()) {
    std::fprintf(stderr, "bounce-brawl: RingScript: missing%s; spheres land without a splash\n", missing.c_str());
  }
}

// A kinematic body ignores forces, so without this the recoil push in Fighter would not move the
// character.
void RingScript::makeDynamic(Entity& e) {
  for (RigidBody* body : e.getInChildren<RigidBody>()) {
    body->setKinematic(false);
  }
}

void RingScript::countLanding(Entity& e, bool player) {
  // insert reports false for an id already in the set, so a character that leaves the ring and
  // touches it again is not counted twice.
  if (!landed_.insert(e.id()).second) {
    return;
  }
  LevelOutcome& o = runState<LevelOutcome>();
  ++(player ? o.playerLanded : o.enemyLanded);
}

void RingScript::arm(Entity& e, bool player) {
  if (player) {
    e.add<PLAYERAI>();
  } else {
    e.add<Enemy>();
  }
  e.add<NavAgent>();
  countLanding(e, player);
}

void RingScript::onCollisionEnter(const Collision& c) {
  if (!c.other) {
    return;
  }
  Entity& e = *c.other;
  SharedState& s = shared();

  // Tested before Player2, because that branch sets this very tag: in the other order one landing
  // would arm the character twice.
  if (e.compareTag("PlayerFighter")) {
    e.setParent(nullptr);
    arm(e, true);
  }
  if (e.compareTag("Player2")) {
    makeDynamic(e);
    e.setTag("PlayerFighter");
    arm(e, true);
    resetPlayerLaunchCycle(s);
    s.RandomTranbolin.closedrag = false;
    if (Entity* btn = ClickCloseBtn.get()) {
      btn->setActive(false);
    }
    s.DragAndShoot.isShoot = false;
    s.MenuManager.StartGameBool = true;
  }
  // The new tag also matches the EnemyFighter check below, so the same landing goes through arm a
  // second time; countLanding still counts it once.
  if (e.compareTag("Enemy2")) {
    makeDynamic(e);
    e.setTag("EnemyFighter");
    arm(e, false);
    // Comes after arm, so an enemy arriving once the level is won still counts in enemyLanded.
    if (s.RingScript.GameOver) {
      e.setActive(false);
    }
  }
  if (e.compareTag("EnemyFighter")) {
    e.setParent(nullptr);
    arm(e, false);
    if (s.RingScript.GameOver) {
      e.setActive(false);
    }
  }
}

// Without its splash template a sphere still goes, so that it is not reported again every step.
void RingScript::splash(const Template* t, Entity& sphere) {
  if (t) {
    clone(*t, sphere.position());
  }
  destroy(&sphere);
}

void RingScript::onCollisionStay(const Collision& c) {
  if (!c.other) {
    return;
  }
  Entity& e = *c.other;
  if (e.compareTag("RedSphere")) {
    splash(redsplash, e);
    return;
  }
  if (e.compareTag("BlueSphere")) {
    splash(bluesplash, e);
    return;
  }
  if (auto* a = e.get<Animator>()) {
    // Every fighter resting on the ring comes through here on every step.
    const CharacterParams& ids = CharacterParams::of(engine());
    a->setBool(ids.jumpEnd, true);
    a->setBool(ids.jump, false);
  }
}

}  // namespace bb
