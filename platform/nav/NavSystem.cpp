// The navigation system; the step is described in NavSystem.h.
#include "platform/nav/NavSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Engine.h"
#include "platform/RigidBody.h"
#include "platform/Scene.h"
#include "platform/ThreadClock.h"
#include "platform/nav/FromColliders.h"
#include "platform/physics/PhysicsSystem.h"

namespace bb {

NavSystem::NavSystem(Engine& engine, nav::WorldSettings world, nav::BuildSettings build)
    : engine_(engine), worldSettings_(std::move(world)), buildSettings_(build) {}

NavSystem::~NavSystem() { release(); }

void NavSystem::release() {
  for (AgentRec& r : agents_) {
    if (r.live && r.agent) {
      r.agent->backend = nullptr;
    }
  }
  agents_.clear();
  world_.reset();
  built_ = false;
}

void NavSystem::ensureWorld() {
  if (!world_) {
    world_ = std::make_unique<nav::NavWorld>(worldSettings_);
  }
}

nav::NavWorld& NavSystem::world() {
  ensureWorld();
  return *world_;
}

nav::AgentState NavSystem::state(const NavAgent& agent) const {
  if (agent.backend != this || agent.backendId < 0 || size_t(agent.backendId) >= agents_.size() || !world_) {
    return nav::AgentState::Disabled;
  }
  const AgentRec& r = agents_[size_t(agent.backendId)];
  return r.live && r.agent == &agent ? world_->state(r.id) : nav::AgentState::Disabled;
}

void NavSystem::sceneLoaded() {
  release();
  buildMesh();
}

void NavSystem::sceneUnloading() { release(); }

void NavSystem::buildMesh() {
  built_ = true;
  const std::vector<nav::WalkableBox> boxes = walkableBoxes(engine_.scene());
  if (boxes.empty()) {
    // A scene without navigation (the splash) makes no world: one is made if an agent turns up.
    lastBuild_ = nav::BuildResult{};
    lastBuild_.message = "no walkable boxes";
    return;
  }
  ensureWorld();
  lastBuild_ = world_->build(boxes, buildSettings_);
  if (!lastBuild_.ok) {
    std::fprintf(stderr, "navigation: mesh build failed: %s; agents stay unsteered\n", lastBuild_.message.c_str());
  }
}

// Only the first agent of an entity takes a slot of the crowd: further agents on it (a fighter armed
// again, an "Enemy2" arrival armed twice) wait outside the crowd, unregistered, until the ones before
// them are gone, so a long level with many re-armed fighters never fills the crowd with agents that
// cannot steer. Components are only ever appended, so an agent that is first when it joins stays first.
// An agent the crowd refuses (it is full) stays unregistered too and tries again at the next step.
void NavSystem::discover() {
  engine_.scene().collect<NavAgent>(found_, false);
  for (NavAgent* a : found_) {
    if (a->backend) {
      continue;
    }
    Entity& e = a->entity();
    if (e.get<NavAgent>() != a) {
      continue;  // not its entity's first agent: it waits its turn
    }
    nav::AgentParams p;
    p.radius = a->radius;
    p.height = a->height;
    p.maxSpeed = a->speed();
    p.maxAcceleration = a->acceleration;
    p.baseOffset = feetOffset(e);
    const nav::AgentId id = world_->addAgent(e.position(), p);
    if (!id) {
      continue;  // the crowd is full (reported by the world): a later step tries again
    }
    const uint32_t slot = agents_.acquireFresh();
    AgentRec& r = agents_[slot];
    r.agent = a;
    r.entity = e.id();
    r.id = id;
    r.inCrowd = true;  // agents join enabled; the pass below switches them as needed
    a->backend = this;
    a->backendId = int32_t(slot);
    a->dirty = true;
  }
}

void NavSystem::detach(NavAgent& agent) {
  if (agent.backend != this || agent.backendId < 0 || size_t(agent.backendId) >= agents_.size()) {
    return;
  }
  AgentRec& r = agents_[size_t(agent.backendId)];
  if (!r.live || r.agent != &agent) {
    return;
  }
  if (world_) {
    world_->removeAgent(r.id);
  }
  r.agent = nullptr;
  agents_.release(uint32_t(agent.backendId));
  agent.backend = nullptr;
  agent.backendId = -1;
}

void NavSystem::fixedStep() {
  if (!engine_.costCounters()) {
    step();
    return;
  }
  const double t0 = threadSeconds();
  step();
  stats_.stepSeconds += threadSeconds() - t0;
}

void NavSystem::step() {
  if (!built_) {
    buildMesh();
  }
  if (!world_) {
    engine_.scene().collect<NavAgent>(found_, false);
    if (found_.empty()) {
      return;  // nothing to steer, and no mesh to steer over
    }
    ensureWorld();
  }
  discover();
  nav::NavWorld& w = *world_;

  for (AgentRec& r : agents_) {
    if (!r.live) {
      continue;
    }
    NavAgent& a = *r.agent;
    Entity& e = a.entity();
    if (a.dirty) {
      w.setMaxSpeed(r.id, a.speed());
      if (a.hasDestination()) {
        w.setDestination(r.id, a.destination());
      }
      a.dirty = false;
    }
    const bool want = a.enabled() && e.activeInHierarchy();
    if (want != r.inCrowd) {
      w.setEnabled(r.id, want);
      r.inCrowd = want;
    }
    if (!want) {
      // Switched off by game code while it drove the body: stop the body's own slide once.
      if (r.steered && !a.enabled()) {
        if (RigidBody* rb = e.get<RigidBody>(); rb && !rb->isKinematic() && !rb->velocityDirty) {
          rb->setVelocity(Vec3(0.0f, rb->velocity().y, 0.0f));
        }
      }
      r.steered = false;
      continue;
    }
    // Every step, moved or not: a body held by a wall must hold its agent too.
    w.syncPosition(r.id, e.position());
  }

  if (engine_.costCounters()) {
    const double t0 = threadSeconds();
    w.update(kFixedStep);
    stats_.crowdSeconds += threadSeconds() - t0;
  } else {
    w.update(kFixedStep);
  }

  for (AgentRec& r : agents_) {
    if (!r.live) {
      continue;
    }
    NavAgent& a = *r.agent;
    if (!r.inCrowd || w.state(r.id) != nav::AgentState::Steering) {
      a.cacheDesired(Vec3(0.0f));
      r.steered = false;
      continue;
    }
    const Vec3 v = w.velocity(r.id);
    a.cacheDesired(v);
    RigidBody* rb = a.entity().get<RigidBody>();
    r.steered = rb && !rb->isKinematic();
    if (r.steered) {
      rb->setVelocity(Vec3(v.x, rb->velocity().y, v.z));
    }
  }
}

void addWorldSystems(Engine& engine) {
  engine.addSystem(std::make_unique<NavSystem>(engine));
  engine.addSystem(std::make_unique<PhysicsSystem>(engine));
}

}  // namespace bb
