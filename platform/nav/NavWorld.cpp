// NavWorld: Recast turns the boxes' triangles into one navigation mesh tile; a dtCrowd steers the
// agents on it.
//
// Agents live in generation-checked slots. A slot sits in the crowd only while it is enabled and its
// last synced position was on the mesh, so the crowd's own index is reached through the slot and
// may change whenever an agent leaves and rejoins. The crowd cannot grow in place: when the live
// agents outnumber its room, a crowd twice the size is made and every member moved over (position,
// velocity and goal; paths are re-planned, which on an open ring costs a few polygon hops).
//
// The crowd integrates positions itself, so each sync overwrites them with the body's: sliding
// along the mesh from where the agent was, or re-placing it when the body went somewhere a slide
// cannot reach. "No destination" is a zero-velocity request, so the agent brakes under its
// acceleration limit and still sidesteps others.
#include "platform/nav/NavWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "platform/SlotPool.h"

namespace bb::nav {
namespace {

struct MeshDeleter {
  void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryDeleter {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdDeleter {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};
using MeshPtr = std::unique_ptr<dtNavMesh, MeshDeleter>;
using QueryPtr = std::unique_ptr<dtNavMeshQuery, QueryDeleter>;
using CrowdPtr = std::unique_ptr<dtCrowd, CrowdDeleter>;

// Recast's intermediate results, freed whichever step fails.
struct RecastScratch {
  rcHeightfield* solid = rcAllocHeightfield();
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcContourSet* cset = rcAllocContourSet();
  rcPolyMesh* pmesh = rcAllocPolyMesh();
  rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
  RecastScratch() = default;
  RecastScratch(const RecastScratch&) = delete;
  RecastScratch& operator=(const RecastScratch&) = delete;
  ~RecastScratch() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

// Collects Recast's errors so a failed build can say why.
class ErrorLog : public rcContext {
 public:
  ErrorLog() : rcContext(true) { enableTimer(false); }
  std::string errors;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category != RC_LOG_ERROR) {
      return;
    }
    if (!errors.empty()) {
      errors += "; ";
    }
    errors.append(msg, static_cast<size_t>(len));
  }
};

constexpr unsigned short kWalkFlag = 1;
constexpr int kQueryNodes = 2048;
// Recast keeps span heights in 13 bits.
constexpr float kMaxSpanCells = 8000.0f;

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(glm::quat q) { return std::isfinite(q.w) && finite(glm::vec3(q.x, q.y, q.z)); }

enum class Kind { BadPosition, BadDestination, BadParams, BadSpeed, BadDt, Full, Crowd, Count };

struct Slot {
  uint32_t generation = 1;
  bool live = false;
  bool enabled = true;
  bool placed = false;  // position came from a real (finite) sync or spawn
  int crowd = -1;       // index in the crowd, -1 while outside it
  AgentParams params;
  glm::vec3 position{0.0f};
  bool hasGoal = false;
  glm::vec3 goal{0.0f};   // the point asked for
  dtPolyRef goalRef = 0;  // where it lands on the mesh; 0 when there is no mesh near it
  glm::vec3 goalOnMesh{0.0f};
};

// A box in the form the voxeliser wants: world-to-box rotation and world bounds.
struct SolidBox {
  glm::vec3 center, half;
  glm::mat3 toLocal;
  glm::vec3 up;  // world up in box space
  glm::vec3 lo, hi;
};

SolidBox solidBox(const WalkableBox& box, glm::quat rotation) {
  SolidBox b;
  b.center = box.center;
  b.half = box.halfExtents;
  const glm::mat3 r = glm::mat3_cast(rotation);
  b.toLocal = glm::transpose(r);
  b.up = b.toLocal * glm::vec3(0.0f, 1.0f, 0.0f);
  const glm::vec3 reach = glm::abs(r[0]) * b.half.x + glm::abs(r[1]) * b.half.y + glm::abs(r[2]) * b.half.z;
  b.lo = b.center - reach;
  b.hi = b.center + reach;
  return b;
}

// Where the vertical line through (x, z) runs inside the box, and the slope of the face it leaves
// by at the top (as the cosine of its tilt). False when the line misses the box.
bool column(const SolidBox& b, float x, float z, float& bottom, float& top, float& topCos) {
  const glm::vec3 o = b.toLocal * (glm::vec3(x, 0.0f, z) - b.center);
  float t0 = -1e30f, t1 = 1e30f;
  topCos = 1.0f;
  for (int i = 0; i < 3; ++i) {
    const float d = b.up[i];
    if (std::fabs(d) < 1e-6f) {
      if (std::fabs(o[i]) > b.half[i]) {
        return false;
      }
      continue;
    }
    float lo = (-b.half[i] - o[i]) / d, hi = (b.half[i] - o[i]) / d;
    if (lo > hi) {
      std::swap(lo, hi);
    }
    t0 = std::max(t0, lo);
    if (hi < t1) {
      t1 = hi;
      topCos = std::fabs(d);  // the exit face's normal, in world space, has this much y
    }
  }
  if (t0 > t1) {
    return false;
  }
  bottom = t0;
  top = t1;
  return true;
}

dtObstacleAvoidanceParams avoidanceParams(const dtObstacleAvoidanceParams& defaults, Avoidance a) {
  dtObstacleAvoidanceParams p = defaults;
  p.velBias = 0.5f;
  switch (a) {
    case Avoidance::Low:
      p.adaptiveDivs = 5, p.adaptiveRings = 2, p.adaptiveDepth = 1;
      break;
    case Avoidance::Medium:
      p.adaptiveDivs = 5, p.adaptiveRings = 2, p.adaptiveDepth = 2;
      break;
    case Avoidance::Good:
      p.adaptiveDivs = 7, p.adaptiveRings = 2, p.adaptiveDepth = 3;
      break;
    case Avoidance::High:
      p.adaptiveDivs = 7, p.adaptiveRings = 3, p.adaptiveDepth = 3;
      break;
  }
  return p;
}

}  // namespace

struct NavWorld::Impl {
  WorldSettings settings;
  SlotPool<Slot> slots;
  int capacity = 0;
  // Declared in build order so they are freed crowd first, then query, then mesh.
  MeshPtr mesh;
  QueryPtr query;
  CrowdPtr crowd;
  dtQueryFilter filter;
  float snapDistance = 0.0f;
  uint64_t meshDigest = 0;
  std::array<bool, static_cast<size_t>(Kind::Count)> reported{};

  void report(Kind kind, std::string_view message) {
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

  Slot* get(AgentId id) { return slots.get(id); }
  const Slot* get(AgentId id) const { return slots.get(id); }
  int live() const { return static_cast<int>(slots.liveCount()); }

  AgentParams sanitize(AgentParams p) {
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

  static dtCrowdAgentParams crowdParams(const AgentParams& p) {
    dtCrowdAgentParams c{};
    c.radius = p.radius;
    c.height = p.height;
    c.maxAcceleration = p.maxAcceleration;
    c.maxSpeed = p.maxSpeed;
    c.collisionQueryRange = p.radius * 8.0f;  // far enough ahead for two agents closing at full speed
    c.pathOptimizationRange = p.radius * 30.0f;
    c.separationWeight = p.separation;
    c.updateFlags =
        DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (p.separation > 0.0f) {
      c.updateFlags |= DT_CROWD_SEPARATION;
    }
    return c;
  }

  CrowdPtr makeCrowd(const dtNavMesh* navMesh, int size) {
    CrowdPtr c(dtAllocCrowd());
    // dtCrowd::init takes a mutable mesh but only queries it.
    if (!c || !c->init(size, settings.maxAgentRadius, const_cast<dtNavMesh*>(navMesh))) {
      return {};
    }
    const dtObstacleAvoidanceParams p = avoidanceParams(*c->getObstacleAvoidanceParams(0), settings.avoidance);
    c->setObstacleAvoidanceParams(0, &p);
    return c;
  }

  // Feet on the mesh: the nearest polygon point is within the snap distances.
  bool close(glm::vec3 feet, const float* p) const {
    const float dx = feet.x - p[0], dz = feet.z - p[2];
    return dx * dx + dz * dz <= snapDistance * snapDistance && std::fabs(feet.y - p[1]) <= settings.snapHeight;
  }

  bool place(glm::vec3 feet, dtPolyRef& ref, float* out) const {
    const float ext[3] = {snapDistance, settings.snapHeight, snapDistance};
    ref = 0;
    if (dtStatusFailed(query->findNearestPoly(glm::value_ptr(feet), ext, &filter, &ref, out))) {
      return false;
    }
    return ref != 0 && close(feet, out);
  }

  static glm::vec3 feetOf(const Slot& s, glm::vec3 p) { return p - glm::vec3(0.0f, s.params.baseOffset, 0.0f); }

  bool resolveGoal(Slot& s) {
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

  static void holdStill(dtCrowd& c, int idx) {
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    c.requestMoveVelocity(idx, zero);
  }

  void applyGoal(dtCrowd& c, const Slot& s) {
    if (s.hasGoal && s.goalRef) {
      c.requestMoveTarget(s.crowd, s.goalRef, glm::value_ptr(s.goalOnMesh));
    } else {
      holdStill(c, s.crowd);
    }
  }

  // The goal moved while the agent walks: slide the end of its path when that reaches the new
  // point (the usual case for a chased fighter), else plan afresh.
  void retarget(Slot& s) {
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

  void enter(dtCrowd& c, Slot& s, const float* pos) {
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

  void leave(Slot& s) {
    if (s.crowd < 0) {
      return;
    }
    crowd->removeAgent(s.crowd);
    s.crowd = -1;
  }

  void tryEnter(Slot& s) {
    if (!crowd || !s.enabled || !s.placed || s.crowd >= 0) {
      return;
    }
    dtPolyRef ref;
    float p[3];
    if (place(feetOf(s, s.position), ref, p)) {
      enter(*crowd, s, p);
    }
  }

  // Room for `needed` agents; a bigger crowd takes the members over.
  bool reserve(int needed) {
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
};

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
  BuildResult result;
  auto fail = [&](std::string why) {
    result.ok = false;
    result.message = result.message.empty() ? std::move(why) : result.message + "; " + why;
    result.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return result;
  };
  auto note = [&](const std::string& what) {
    if (!result.message.empty()) {
      result.message += "; ";
    }
    result.message += what;
  };

  auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
  if (!positive(bs.cellSize) || !positive(bs.cellHeight) || !positive(bs.agentHeight) ||
      !std::isfinite(bs.agentRadius) || bs.agentRadius < 0.0f || !std::isfinite(bs.agentMaxClimb) ||
      bs.agentMaxClimb < 0.0f || !std::isfinite(bs.maxSlopeDegrees) || bs.maxGridCells < 64) {
    return fail("BuildSettings out of range: sizes must be positive and finite, maxGridCells >= 64");
  }

  std::vector<SolidBox> solids;
  int skipped = 0;
  for (const WalkableBox& box : boxes) {
    if (!finite(box.center) || !finite(box.halfExtents) || !finite(box.rotation) || !(box.halfExtents.x > 0.0f) ||
        !(box.halfExtents.z > 0.0f) || box.halfExtents.y < 0.0f) {
      ++skipped;
      continue;
    }
    const float len = glm::length(box.rotation);
    solids.push_back(solidBox(box, len > 1e-6f ? box.rotation / len : glm::quat(1.0f, 0.0f, 0.0f, 0.0f)));
  }
  if (skipped > 0) {
    note(std::to_string(skipped) + " box(es) skipped: non-finite or not positive in x and z");
  }
  if (solids.empty()) {
    return fail("no walkable boxes to build from");
  }

  rcConfig cfg{};
  cfg.cs = bs.cellSize;
  cfg.ch = bs.cellHeight;
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (const SolidBox& b : solids) {
    lo = glm::min(lo, b.lo);
    hi = glm::max(hi, b.hi);
  }
  // A margin of cells keeps the floor's outline off the grid's own edge.
  lo -= glm::vec3(2.0f * cfg.cs, 0.0f, 2.0f * cfg.cs);
  hi += glm::vec3(2.0f * cfg.cs, 0.0f, 2.0f * cfg.cs);
  rcVcopy(cfg.bmin, glm::value_ptr(lo));
  rcVcopy(cfg.bmax, glm::value_ptr(hi));
  const double area = double(hi.x - lo.x) * double(hi.z - lo.z);
  if (area / (double(cfg.cs) * cfg.cs) > bs.maxGridCells) {
    cfg.cs = static_cast<float>(std::sqrt(area / bs.maxGridCells) * 1.01);
    note("scene too large for the cell size; built with cell size " + std::to_string(cfg.cs));
  }
  if ((hi.y - lo.y) / cfg.ch > kMaxSpanCells) {
    cfg.ch = (hi.y - lo.y) / kMaxSpanCells;
    note("scene too tall for the cell height; built with cell height " + std::to_string(cfg.ch));
  }
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  cfg.walkableSlopeAngle = std::clamp(bs.maxSlopeDegrees, 0.0f, 90.0f);
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(bs.agentHeight / cfg.ch)));
  cfg.walkableClimb = static_cast<int>(std::floor(bs.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(bs.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = 6.0f * cfg.cs;
  cfg.detailSampleMaxError = 1.0f * cfg.ch;

  ErrorLog log;
  RecastScratch rc;
  auto recastFail = [&](const char* step) {
    return fail(std::string("navigation mesh build failed at ") + step + (log.errors.empty() ? "" : ": " + log.errors));
  };
  if (!rc.solid || !rc.chf || !rc.cset || !rc.pmesh || !rc.dmesh) {
    return fail("out of memory");
  }
  if (!rcCreateHeightfield(&log, *rc.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    return recastFail("heightfield");
  }
  // Each box fills its columns solid, sampled at cell centres. (Rasterising its faces would leave
  // it hollow, and the floor under a block would stay walkable.)
  const float walkableCos = std::cos(glm::radians(cfg.walkableSlopeAngle));
  const float ich = 1.0f / cfg.ch;
  for (const SolidBox& b : solids) {
    const int x0 = std::max(0, static_cast<int>(std::floor((b.lo.x - lo.x) / cfg.cs)));
    const int x1 = std::min(cfg.width - 1, static_cast<int>(std::floor((b.hi.x - lo.x) / cfg.cs)));
    const int z0 = std::max(0, static_cast<int>(std::floor((b.lo.z - lo.z) / cfg.cs)));
    const int z1 = std::min(cfg.height - 1, static_cast<int>(std::floor((b.hi.z - lo.z) / cfg.cs)));
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x) {
        float bottom, top, topCos;
        if (!column(b, lo.x + (float(x) + 0.5f) * cfg.cs, lo.z + (float(z) + 0.5f) * cfg.cs, bottom, top, topCos)) {
          continue;
        }
        const int smin = std::clamp(static_cast<int>(std::floor((bottom - lo.y) * ich)), 0, RC_SPAN_MAX_HEIGHT);
        const int smax = std::clamp(static_cast<int>(std::ceil((top - lo.y) * ich)), smin + 1, RC_SPAN_MAX_HEIGHT);
        const unsigned char spanArea = topCos > walkableCos ? RC_WALKABLE_AREA : RC_NULL_AREA;
        if (!rcAddSpan(&log, *rc.solid, x, z, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax),
                       spanArea, cfg.walkableClimb)) {
          return recastFail("rasterise");
        }
      }
    }
  }
  rcFilterLowHangingWalkableObstacles(&log, cfg.walkableClimb, *rc.solid);
  rcFilterLedgeSpans(&log, cfg.walkableHeight, cfg.walkableClimb, *rc.solid);
  rcFilterWalkableLowHeightSpans(&log, cfg.walkableHeight, *rc.solid);
  if (!rcBuildCompactHeightfield(&log, cfg.walkableHeight, cfg.walkableClimb, *rc.solid, *rc.chf)) {
    return recastFail("compact heightfield");
  }
  if (!rcErodeWalkableArea(&log, cfg.walkableRadius, *rc.chf)) {
    return recastFail("erode");
  }
  if (!rcBuildDistanceField(&log, *rc.chf)) {
    return recastFail("distance field");
  }
  if (!rcBuildRegions(&log, *rc.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    return recastFail("regions");
  }
  if (!rcBuildContours(&log, *rc.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *rc.cset)) {
    return recastFail("contours");
  }
  if (!rcBuildPolyMesh(&log, *rc.cset, cfg.maxVertsPerPoly, *rc.pmesh)) {
    return recastFail("polygons");
  }
  if (rc.pmesh->npolys == 0) {
    return fail("no walkable area: the boxes are too small for the agent radius, too steep or too low");
  }
  if (!rcBuildPolyMeshDetail(&log, *rc.pmesh, *rc.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *rc.dmesh)) {
    return recastFail("detail mesh");
  }
  for (int i = 0; i < rc.pmesh->npolys; ++i) {
    rc.pmesh->flags[i] = rc.pmesh->areas[i] != RC_NULL_AREA ? kWalkFlag : 0;
  }

  dtNavMeshCreateParams params{};
  params.verts = rc.pmesh->verts;
  params.vertCount = rc.pmesh->nverts;
  params.polys = rc.pmesh->polys;
  params.polyAreas = rc.pmesh->areas;
  params.polyFlags = rc.pmesh->flags;
  params.polyCount = rc.pmesh->npolys;
  params.nvp = rc.pmesh->nvp;
  params.detailMeshes = rc.dmesh->meshes;
  params.detailVerts = rc.dmesh->verts;
  params.detailVertsCount = rc.dmesh->nverts;
  params.detailTris = rc.dmesh->tris;
  params.detailTriCount = rc.dmesh->ntris;
  params.walkableHeight = bs.agentHeight;
  params.walkableRadius = bs.agentRadius;
  params.walkableClimb = bs.agentMaxClimb;
  rcVcopy(params.bmin, rc.pmesh->bmin);
  rcVcopy(params.bmax, rc.pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
    return fail("navigation mesh data could not be made (too many vertices for one tile?)");
  }
  uint64_t digest = 1469598103934665603ull;
  for (int i = 0; i < dataSize; ++i) {
    digest = (digest ^ data[i]) * 1099511628211ull;
  }
  MeshPtr newMesh(dtAllocNavMesh());
  if (!newMesh) {
    dtFree(data);
    return fail("out of memory");
  }
  if (dtStatusFailed(newMesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return fail("navigation mesh could not be initialised");
  }
  QueryPtr newQuery(dtAllocNavMeshQuery());
  if (!newQuery || dtStatusFailed(newQuery->init(newMesh.get(), kQueryNodes))) {
    return fail("navigation query could not be initialised");
  }

  Impl& w = *impl_;
  CrowdPtr newCrowd = w.makeCrowd(newMesh.get(), w.capacity);
  if (!newCrowd) {
    return fail("crowd could not be initialised");
  }

  // Everything is built: retire the old crowd before the mesh it points into.
  for (Slot& s : w.slots) {
    s.crowd = -1;
  }
  w.crowd.reset();
  w.query.reset();
  w.mesh = std::move(newMesh);
  w.query = std::move(newQuery);
  w.crowd = std::move(newCrowd);
  w.snapDistance = bs.agentRadius + 2.0f * cfg.cs;
  w.meshDigest = digest;
  for (Slot& s : w.slots) {
    if (!s.live) {
      continue;
    }
    w.resolveGoal(s);
    w.tryEnter(s);
  }

  result.ok = true;
  result.polygons = rc.pmesh->npolys;
  result.cellSize = cfg.cs;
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
  impl_->crowd->update(dt, nullptr);
}

int NavWorld::agentCount() const { return impl_->live(); }

int NavWorld::crowdCapacity() const { return impl_->capacity; }

}  // namespace bb::nav
