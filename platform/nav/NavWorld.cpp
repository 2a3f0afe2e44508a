// NavWorld's public calls. The mesh comes from the build pipeline (MeshBuild.cpp); agents go in and
// out of the crowd through Crowd.cpp.
//
// The crowd integrates positions itself, so each sync overwrites them with the body's: sliding
// along the mesh from where the agent was, or re-placing it when the body went somewhere a slide
// cannot reach. "No destination" is a zero-velocity request, so the agent brakes under its
// acceleration limit and still sidesteps others.
#include "platform/nav/NavWorld.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "platform/nav/MeshBuild.h"
#include "platform/nav/WorldImpl.h"

namespace bb::nav {

NavWorld::NavWorld(WorldSettings settings) : impl_(std::make_unique<Impl>()) {
  assert(settings.maxAgents >= 1 && settings.maxAgents <= kCrowdLimit &&
         "WorldSettings::maxAgents must be in [1, kCrowdLimit]");
  assert(settings.initialCapacity >= 1 && "WorldSettings::initialCapacity must be at least 1");
  assert(settings.maxAgentRadius > 0.0f && "WorldSettings::maxAgentRadius must be positive");
  assert(settings.snapHeight >= 0.0f && "WorldSettings::snapHeight must not be negative");
  settings.maxAgents = std::clamp(settings.maxAgents, 1, kCrowdLimit);
  settings.initialCapacity = std::clamp(settings.initialCapacity, 1, settings.maxAgents);
  if (!(settings.maxAgentRadius > 0.0f)) {
    settings.maxAgentRadius = 1.0f;
  }
  if (!(settings.snapHeight >= 0.0f)) {
    settings.snapHeight = 0.5f;
  }
  impl_->capacity = settings.initialCapacity;
  impl_->filter.setIncludeFlags(kWalkFlag);
  impl_->filter.setExcludeFlags(0);
  impl_->settings = std::move(settings);
}

NavWorld::~NavWorld() = default;

BuildResult NavWorld::build(std::span<const WalkableBox> boxes, const BuildSettings& bs) {
  const auto start = std::chrono::steady_clock::now();
  BuiltMesh built;
  BuildResult result = buildMesh(boxes, bs, built);
  Impl& w = *impl_;
  CrowdPtr newCrowd;
  if (result.ok) {
    newCrowd = w.makeCrowd(built.mesh.get(), w.capacity);
    if (!newCrowd) {
      result = BuildResult{.message = result.message};
      result.message += std::string(result.message.empty() ? "" : "; ") +
                        "navigation mesh build failed at crowd: Detour could not initialise the crowd";
    }
  }
  if (result.ok) {
    // Everything is built: retire the old crowd before the mesh it points into.
    for (Slot& s : w.slots) {
      s.crowd = -1;
    }
    w.crowd.reset();
    w.query.reset();
    w.mesh = std::move(built.mesh);
    w.query = std::move(built.query);
    w.crowd = std::move(newCrowd);
    w.snapDistance = bs.agentRadius + 2.0f * built.cellSize;
    w.meshDigest = built.digest;
    for (Slot& s : w.slots) {
      if (!s.live) {
        continue;
      }
      w.resolveGoal(s);
      w.tryEnter(s);
    }
  }
  result.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return result;
}

bool NavWorld::hasMesh() const { return impl_->mesh != nullptr; }

uint64_t NavWorld::meshDigest() const { return impl_->meshDigest; }

std::optional<glm::vec3> NavWorld::nearestOnMesh(glm::vec3 point, glm::vec3 halfExtents) const {
  if (!impl_->query || !finite(point) || !finite(halfExtents)) {
    return std::nullopt;
  }
  dtPolyRef ref = 0;
  float out[3];
  if (dtStatusFailed(impl_->query->findNearestPoly(glm::value_ptr(point), glm::value_ptr(halfExtents), &impl_->filter,
                                                   &ref, out)) ||
      !ref) {
    return std::nullopt;
  }
  // Detour picks polygons by their bounds, so its nearest point can lie outside the box asked about.
  const glm::vec3 hit = glm::make_vec3(out);
  if (glm::any(glm::greaterThan(glm::abs(hit - point), halfExtents * 1.0001f))) {
    return std::nullopt;
  }
  return hit;
}

AgentId NavWorld::addAgent(glm::vec3 position, const AgentParams& params) {
  Impl& w = *impl_;
  if (w.live() >= w.settings.maxAgents) {
    w.report(Kind::Full, "agent limit (WorldSettings::maxAgents) reached; further agents are refused");
    return {};
  }
  if (!w.reserve(w.live() + 1)) {
    return {};
  }
  const uint32_t index = w.slots.acquire();
  Slot& s = w.slots[index];
  s.enabled = true;
  s.crowd = -1;
  s.params = w.sanitize(params);
  s.hasGoal = false;
  s.goalRef = 0;
  s.placed = finite(position);
  s.position = s.placed ? position : glm::vec3(0.0f);
  if (!s.placed) {
    w.report(Kind::BadPosition, "non-finite agent position ignored");
  }
  w.tryEnter(s);
  return w.slots.idOf<AgentTag>(index);
}

void NavWorld::removeAgent(AgentId id) {
  Slot* s = impl_->get(id);
  if (!s) {
    return;
  }
  impl_->leave(*s);
  impl_->slots.release(id.index);
}

bool NavWorld::isAlive(AgentId id) const { return impl_->get(id) != nullptr; }

void NavWorld::setEnabled(AgentId id, bool enabled) {
  Slot* s = impl_->get(id);
  if (!s || s->enabled == enabled) {
    return;
  }
  s->enabled = enabled;
  if (enabled) {
    impl_->tryEnter(*s);
  } else {
    impl_->leave(*s);
  }
}

bool NavWorld::isEnabled(AgentId id) const {
  const Slot* s = impl_->get(id);
  return s && s->enabled;
}

void NavWorld::setMaxSpeed(AgentId id, float speed) {
  Slot* s = impl_->get(id);
  if (!s) {
    return;
  }
  if (!std::isfinite(speed) || speed < 0.0f) {
    impl_->report(Kind::BadSpeed, "negative or non-finite agent speed read as 0");
    speed = 0.0f;
  }
  if (s->params.maxSpeed == speed) {
    return;
  }
  s->params.maxSpeed = speed;
  if (s->crowd >= 0) {
    const dtCrowdAgentParams cp = Impl::crowdParams(s->params);
    impl_->crowd->updateAgentParameters(s->crowd, &cp);
  }
}

float NavWorld::maxSpeed(AgentId id) const {
  const Slot* s = impl_->get(id);
  return s ? s->params.maxSpeed : 0.0f;
}

bool NavWorld::setDestination(AgentId id, glm::vec3 destination) {
  Slot* s = impl_->get(id);
  if (!s) {
    return false;
  }
  if (!finite(destination)) {
    impl_->report(Kind::BadDestination, "non-finite destination read as none");
    clearDestination(id);
    return false;
  }
  // Fighters re-send an unchanged destination every frame while their opponent stands still.
  if (s->hasGoal && s->goal == destination) {
    return s->goalRef != 0;
  }
  s->hasGoal = true;
  s->goal = destination;
  const bool found = impl_->resolveGoal(*s);
  if (s->crowd >= 0) {
    impl_->retarget(*s);
  }
  return found;
}

void NavWorld::clearDestination(AgentId id) {
  Slot* s = impl_->get(id);
  if (!s) {
    return;
  }
  s->hasGoal = false;
  s->goalRef = 0;
  if (s->crowd >= 0) {
    Impl::holdStill(*impl_->crowd, s->crowd);
  }
}

void NavWorld::syncPosition(AgentId id, glm::vec3 position) {
  Impl& w = *impl_;
  Slot* s = w.get(id);
  if (!s) {
    return;
  }
  if (!finite(position)) {
    w.report(Kind::BadPosition, "non-finite agent position ignored");
    return;
  }
  s->position = position;
  s->placed = true;
  if (!w.crowd || !s->enabled) {
    return;
  }
  const glm::vec3 feet = Impl::feetOf(*s, position);
  float vel[3] = {0.0f, 0.0f, 0.0f};
  if (s->crowd >= 0) {
    dtCrowdAgent* ag = w.crowd->getEditableAgent(s->crowd);
    if (ag->state == DT_CROWDAGENT_STATE_WALKING) {
      if (dtVdistSqr(ag->npos, glm::value_ptr(feet)) < 1e-10f) {
        return;
      }
      // The usual case: the body moved a little, so slide over the mesh from where the agent was.
      if (ag->corridor.movePosition(glm::value_ptr(feet), w.query.get(), &w.filter) &&
          w.close(feet, ag->corridor.getPos())) {
        dtVcopy(ag->npos, ag->corridor.getPos());
        return;
      }
      dtVcopy(vel, ag->vel);
    }
    w.leave(*s);
  }
  // Off the mesh, or somewhere a slide does not reach: place it afresh if it is on the mesh.
  dtPolyRef ref;
  float p[3];
  if (!w.place(feet, ref, p)) {
    return;
  }
  w.enter(*w.crowd, *s, p);
  if (s->crowd >= 0) {
    dtVcopy(w.crowd->getEditableAgent(s->crowd)->vel, vel);
  }
}

AgentState NavWorld::state(AgentId id) const {
  const Slot* s = impl_->get(id);
  if (!s || !s->enabled) {
    return AgentState::Disabled;
  }
  return s->crowd >= 0 ? AgentState::Steering : AgentState::OffMesh;
}

glm::vec3 NavWorld::position(AgentId id) const {
  const Slot* s = impl_->get(id);
  if (!s) {
    return glm::vec3(0.0f);
  }
  if (s->crowd < 0) {
    return s->position;
  }
  return glm::make_vec3(impl_->crowd->getAgent(s->crowd)->npos) + glm::vec3(0.0f, s->params.baseOffset, 0.0f);
}

glm::vec3 NavWorld::velocity(AgentId id) const {
  const Slot* s = impl_->get(id);
  if (!s || s->crowd < 0) {
    return glm::vec3(0.0f);
  }
  return glm::make_vec3(impl_->crowd->getAgent(s->crowd)->vel);
}

glm::vec3 NavWorld::desiredVelocity(AgentId id) const {
  const Slot* s = impl_->get(id);
  if (!s || s->crowd < 0) {
    return glm::vec3(0.0f);
  }
  return glm::make_vec3(impl_->crowd->getAgent(s->crowd)->dvel);
}

void NavWorld::update(float dt) {
  if (!impl_->crowd) {
    return;
  }
  if (!std::isfinite(dt)) {
    impl_->report(Kind::BadDt, "non-finite update time step skipped");
    return;
  }
  if (dt <= 0.0f) {
    return;
  }
  for (const Slot& s : impl_->slots) {
    if (!s.live || s.crowd < 0) {
      continue;
    }
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(s.crowd);
    // Velocity sampling against mesh edges alone makes an agent creep up to an edge and shake
    // there, so an agent samples only while the last update found other agents near it; alone it
    // follows its path and the mesh keeps it on.
    if (ag->nneis > 0) {
      ag->params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    } else {
      ag->params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
    }
  }
  impl_->lookRanges();
  impl_->crowd->update(dt, nullptr);
}

int NavWorld::agentCount() const { return impl_->live(); }

int NavWorld::crowdCapacity() const { return impl_->capacity; }

}  // namespace bb::nav
