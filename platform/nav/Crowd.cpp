// The crowd side of a NavWorld: agents in and out of the dtCrowd, their goals on the mesh, and the
// crowd's growth.
//
// The crowd cannot grow in place: when the live agents outnumber its room, a crowd twice the size
// is made and every member moved over (position, velocity and goal; paths are re-planned, which on
// an open ring costs a few polygon hops).
#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/type_ptr.hpp>

#include "platform/nav/WorldImpl.h"

namespace bb::nav {
namespace {

// An agent looks this many radii around itself for neighbours and walls: far enough ahead for two
// agents closing at full speed.
constexpr float kLookRadii = 8.0f;
// Detour's neighbour query stops at this many candidates, taken in the order of its grid's cells
// (from one corner of the box), and keeps the nearest six of them. A box holding more would leave
// out neighbours on its far side; one holding about kCandidatesWanted sees all round, and costs
// less. Never below kLeastLookRadii: an agent still sees the ring of agents packed around it.
constexpr int kCandidates = 32;
constexpr int kCandidatesWanted = 16;
constexpr float kLeastLookRadii = 3.0f;

// Velocity sampling per Avoidance level: 2 * divs * rings + 1 samples (11, 22, 45, 66) per update.
struct Sampling {
  unsigned char divs, rings, depth;
};
constexpr Sampling kSampling[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};

dtObstacleAvoidanceParams avoidanceParams(const dtObstacleAvoidanceParams& defaults, Avoidance a) {
  dtObstacleAvoidanceParams p = defaults;
  p.velBias = 0.5f;
  const Sampling& s = kSampling[static_cast<int>(a)];
  p.adaptiveDivs = s.divs;
  p.adaptiveRings = s.rings;
  p.adaptiveDepth = s.depth;
  return p;
}

}  // namespace

void NavWorld::Impl::report(Kind kind, std::string_view message) {
  bool& done = reported[static_cast<size_t>(kind)];
  if (done) {
    return;
  }
  done = true;
  if (settings.report) {
    settings.report(message);
  } else {
    std::fprintf(stderr, "nav: %.*s\n", static_cast<int>(message.size()), message.data());
  }
}

AgentParams NavWorld::Impl::sanitize(AgentParams p) {
  auto fix = [&](float& v, float lo, float hi, float fallback) {
    if (std::isfinite(v) && v >= lo && v <= hi) {
      return;
    }
    v = std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
    report(Kind::BadParams,
           "agent parameters out of range were clamped (radius must be in "
           "(0, WorldSettings::maxAgentRadius], the rest non-negative)");
  };
  fix(p.radius, 0.01f, settings.maxAgentRadius, AgentParams{}.radius);
  fix(p.height, 0.01f, 1e4f, AgentParams{}.height);
  fix(p.maxSpeed, 0.0f, 1e4f, 0.0f);
  fix(p.maxAcceleration, 0.0f, 1e6f, AgentParams{}.maxAcceleration);
  fix(p.baseOffset, -1e4f, 1e4f, 0.0f);
  fix(p.separation, 0.0f, 1e4f, 0.0f);
  return p;
}

dtCrowdAgentParams NavWorld::Impl::crowdParams(const AgentParams& p) {
  dtCrowdAgentParams c{};
  c.radius = p.radius;
  c.height = p.height;
  c.maxAcceleration = p.maxAcceleration;
  c.maxSpeed = p.maxSpeed;
  c.collisionQueryRange = p.radius * kLookRadii;
  c.pathOptimizationRange = p.radius * 30.0f;
  c.separationWeight = p.separation;
  c.updateFlags =
      DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  if (p.separation > 0.0f) {
    c.updateFlags |= DT_CROWD_SEPARATION;
  }
  return c;
}

CrowdPtr NavWorld::Impl::makeCrowd(const dtNavMesh* navMesh, int size) {
  CrowdPtr c(dtAllocCrowd());
  // dtCrowd::init takes a mutable mesh but only queries it.
  if (!c || !c->init(size, settings.maxAgentRadius, const_cast<dtNavMesh*>(navMesh))) {
    return {};
  }
  const dtObstacleAvoidanceParams p = avoidanceParams(*c->getObstacleAvoidanceParams(0), settings.avoidance);
  c->setObstacleAvoidanceParams(0, &p);
  return c;
}

// The cells the box touches, whole.
int NavWorld::Impl::Density::within(float x0, float z0, float x1, float z1) const {
  const auto cellOf = [&](float v, float origin, int count) {
    return std::clamp(int(std::floor((v - origin) / cell)), 0, count - 1);
  };
  const int i0 = cellOf(x0, minX, nx), i1 = cellOf(x1, minX, nx) + 1;
  const int j0 = cellOf(z0, minZ, nz), j1 = cellOf(z1, minZ, nz) + 1;
  const auto at = [&](int i, int j) { return sums[size_t(i) * (size_t(nz) + 1) + size_t(j)]; };
  return at(i1, j1) - at(i0, j1) - at(i1, j0) + at(i0, j0);
}

void NavWorld::Impl::lookRanges() {
  float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
  int agents = 0;
  for (const Slot& s : slots) {
    if (!s.live || s.crowd < 0) {
      continue;
    }
    const float* p = crowd->getAgent(s.crowd)->npos;
    lo[0] = std::min(lo[0], p[0]), lo[1] = std::min(lo[1], p[2]);
    hi[0] = std::max(hi[0], p[0]), hi[1] = std::max(hi[1], p[2]);
    ++agents;
  }
  if (agents <= kCandidates) {
    // Too few to fill any box: every agent keeps its full range.
    for (const Slot& s : slots) {
      if (s.live && s.crowd >= 0) {
        crowd->getEditableAgent(s.crowd)->params.collisionQueryRange = s.params.radius * kLookRadii;
      }
    }
    return;
  }
  // Cells of a metre (coarser over a crowd spread wide), at most 128 a side.
  Density& d = density;
  constexpr int kMaxCells = 128;
  d.cell = std::max({1.0f, (hi[0] - lo[0]) / float(kMaxCells - 1), (hi[1] - lo[1]) / float(kMaxCells - 1)});
  d.minX = lo[0], d.minZ = lo[1];
  d.nx = int((hi[0] - lo[0]) / d.cell) + 1;
  d.nz = int((hi[1] - lo[1]) / d.cell) + 1;
  const size_t stride = size_t(d.nz) + 1;
  d.sums.assign((size_t(d.nx) + 1) * stride, 0);
  for (const Slot& s : slots) {
    if (!s.live || s.crowd < 0) {
      continue;
    }
    const float* p = crowd->getAgent(s.crowd)->npos;
    const int i = std::min(int((p[0] - d.minX) / d.cell), d.nx - 1);
    const int j = std::min(int((p[2] - d.minZ) / d.cell), d.nz - 1);
    ++d.sums[size_t(i + 1) * stride + size_t(j + 1)];
  }
  for (int i = 1; i <= d.nx; ++i) {
    for (int j = 1; j <= d.nz; ++j) {
      d.sums[size_t(i) * stride + size_t(j)] += d.sums[size_t(i - 1) * stride + size_t(j)] +
                                                d.sums[size_t(i) * stride + size_t(j - 1)] -
                                                d.sums[size_t(i - 1) * stride + size_t(j - 1)];
    }
  }
  for (const Slot& s : slots) {
    if (!s.live || s.crowd < 0) {
      continue;
    }
    dtCrowdAgent* ag = crowd->getEditableAgent(s.crowd);
    const float full = s.params.radius * kLookRadii;
    const float* p = ag->npos;
    const int n = d.within(p[0] - full, p[2] - full, p[0] + full, p[2] + full);
    float range = full;
    if (n > kCandidates) {
      range = std::max(full * std::sqrt(float(kCandidatesWanted) / float(n)), s.params.radius * kLeastLookRadii);
    }
    ag->params.collisionQueryRange = range;
  }
}

bool NavWorld::Impl::close(glm::vec3 feet, const float* p) const {
  const float dx = feet.x - p[0], dz = feet.z - p[2];
  return dx * dx + dz * dz <= snapDistance * snapDistance && std::fabs(feet.y - p[1]) <= settings.snapHeight;
}

bool NavWorld::Impl::place(glm::vec3 feet, dtPolyRef& ref, float* out) const {
  const float ext[3] = {snapDistance, settings.snapHeight, snapDistance};
  ref = 0;
  if (dtStatusFailed(query->findNearestPoly(glm::value_ptr(feet), ext, &filter, &ref, out))) {
    return false;
  }
  return ref != 0 && close(feet, out);
}

bool NavWorld::Impl::resolveGoal(Slot& s) {
  s.goalRef = 0;
  if (!s.hasGoal || !query) {
    return false;
  }
  float out[3];
  const glm::vec3 ext = settings.destinationSearch;
  if (dtStatusFailed(query->findNearestPoly(glm::value_ptr(s.goal), glm::value_ptr(ext), &filter, &s.goalRef, out))) {
    s.goalRef = 0;
  }
  if (s.goalRef) {
    s.goalOnMesh = glm::make_vec3(out);
  }
  return s.goalRef != 0;
}

void NavWorld::Impl::holdStill(dtCrowd& c, int idx) {
  const float zero[3] = {0.0f, 0.0f, 0.0f};
  c.requestMoveVelocity(idx, zero);
}

void NavWorld::Impl::applyGoal(dtCrowd& c, const Slot& s) {
  if (s.hasGoal && s.goalRef) {
    c.requestMoveTarget(s.crowd, s.goalRef, glm::value_ptr(s.goalOnMesh));
  } else {
    holdStill(c, s.crowd);
  }
}

// The goal moved while the agent walks: slide the end of its path when that reaches the new
// point (the usual case for a chased fighter), else plan afresh.
void NavWorld::Impl::retarget(Slot& s) {
  dtCrowdAgent* ag = crowd->getEditableAgent(s.crowd);
  if (!s.goalRef) {
    holdStill(*crowd, s.crowd);
    return;
  }
  if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getLastPoly() == ag->targetRef &&
      ag->corridor.moveTargetPosition(glm::value_ptr(s.goalOnMesh), query.get(), &filter) &&
      ag->corridor.getLastPoly() == s.goalRef &&
      dtVdist2DSqr(ag->corridor.getTarget(), glm::value_ptr(s.goalOnMesh)) < 1e-6f) {
    ag->targetRef = s.goalRef;
    dtVcopy(ag->targetPos, ag->corridor.getTarget());
    return;
  }
  crowd->requestMoveTarget(s.crowd, s.goalRef, glm::value_ptr(s.goalOnMesh));
}

void NavWorld::Impl::enter(dtCrowd& c, Slot& s, const float* pos) {
  const dtCrowdAgentParams cp = crowdParams(s.params);
  const int idx = c.addAgent(pos, &cp);
  if (idx < 0) {
    // The capacity is kept at or above the live agents, so this means the crowd is broken.
    report(Kind::Crowd, "the crowd refused an agent although it has room; it stays unsteered");
    return;
  }
  if (c.getAgent(idx)->state != DT_CROWDAGENT_STATE_WALKING) {
    c.removeAgent(idx);
    return;
  }
  s.crowd = idx;
  applyGoal(c, s);
}

void NavWorld::Impl::leave(Slot& s) {
  if (s.crowd < 0) {
    return;
  }
  crowd->removeAgent(s.crowd);
  s.crowd = -1;
}

void NavWorld::Impl::tryEnter(Slot& s) {
  if (!crowd || !s.enabled || !s.placed || s.crowd >= 0) {
    return;
  }
  dtPolyRef ref;
  float p[3];
  if (place(feetOf(s, s.position), ref, p)) {
    enter(*crowd, s, p);
  }
}

bool NavWorld::Impl::reserve(int needed) {
  if (needed <= capacity) {
    return true;
  }
  int next = std::max(capacity, 1);
  while (next < needed) {
    next *= 2;
  }
  next = std::min(next, settings.maxAgents);
  if (!crowd) {
    capacity = next;
    return true;
  }
  CrowdPtr bigger = makeCrowd(mesh.get(), next);
  if (!bigger) {
    report(Kind::Crowd, "could not allocate a larger crowd; new agents are refused");
    return false;
  }
  for (Slot& s : slots) {
    if (!s.live || s.crowd < 0) {
      continue;
    }
    const dtCrowdAgent* old = crowd->getAgent(s.crowd);
    float pos[3], vel[3], dvel[3], nvel[3];
    dtVcopy(pos, old->npos);
    dtVcopy(vel, old->vel);
    dtVcopy(dvel, old->dvel);
    dtVcopy(nvel, old->nvel);
    s.crowd = -1;
    enter(*bigger, s, pos);
    if (s.crowd < 0) {
      continue;
    }
    dtCrowdAgent* ag = bigger->getEditableAgent(s.crowd);
    dtVcopy(ag->vel, vel);
    dtVcopy(ag->dvel, dvel);
    dtVcopy(ag->nvel, nvel);
  }
  crowd = std::move(bigger);
  capacity = next;
  return true;
}

}  // namespace bb::nav
