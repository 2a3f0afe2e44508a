// The mesh build's stages, in the order buildMesh runs them. Each takes the shared Build state and
// returns false when it failed, having said why through Build::fail.
//
// boxes -> grid -> rasterise (solid voxel columns) -> filter walkables (ledges, low ceilings,
// erosion by the agent radius) -> regions -> contours -> polygons -> detail mesh -> tile data ->
// navmesh and query.
//
// A build is a pure function of its boxes and settings, and a level loads the same ring again and
// again, so the packed tile of each recent input is kept for the process: a later build of the very
// same input (compared byte for byte) copies that tile instead of voxelising again, and gets the same
// mesh.
#include "platform/nav/MeshBuild.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <mutex>
#include <string>
#include <vector>

namespace bb::nav {
namespace {

constexpr int kQueryNodes = 2048;
// Recast keeps span heights in 13 bits.
constexpr float kMaxSpanCells = 8000.0f;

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

// Collects Recast's errors so a failed stage can say why.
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

// Recast's intermediate results, freed whichever stage fails.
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
  bool allocated() const { return solid && chf && cset && pmesh && dmesh; }
};

struct TileData {
  unsigned char* bytes = nullptr;
  int size = 0;
  TileData() = default;
  TileData(const TileData&) = delete;
  TileData& operator=(const TileData&) = delete;
  ~TileData() { dtFree(bytes); }
  // The mesh took the bytes over.
  void release() { bytes = nullptr; }
};

// What the stages hand on to each other.
struct Build {
  Build(const BuildSettings& s, BuildResult& r) : settings(s), result(r) {}
  const BuildSettings& settings;
  BuildResult& result;
  std::vector<SolidBox> solids;
  rcConfig cfg{};
  ErrorLog log;
  RecastScratch rc;
  TileData tile;

  void note(const std::string& what) {
    if (!result.message.empty()) {
      result.message += "; ";
    }
    result.message += what;
  }
  bool fail(const char* stage, const std::string& why) {
    result.ok = false;
    note(std::string("navigation mesh build failed at ") + stage + ": " + why);
    return false;
  }
  // A failed Recast call: its logged errors say why.
  bool recastFail(const char* stage) {
    return fail(stage, log.errors.empty() ? "Recast reported failure" : log.errors);
  }
};

// settings: every size positive and finite, the grid cap sane.
bool checkSettings(Build& b) {
  const BuildSettings& bs = b.settings;
  auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
  if (!positive(bs.cellSize) || !positive(bs.cellHeight) || !positive(bs.agentHeight) ||
      !std::isfinite(bs.agentRadius) || bs.agentRadius < 0.0f || !std::isfinite(bs.agentMaxClimb) ||
      bs.agentMaxClimb < 0.0f || !std::isfinite(bs.maxSlopeDegrees) || bs.maxGridCells < 64) {
    return b.fail("settings", "BuildSettings out of range: sizes must be positive and finite, maxGridCells >= 64");
  }
  return true;
}

// boxes: the usable boxes as solids (bad ones skipped and noted); fails when none is left.
bool acceptBoxes(Build& b, std::span<const WalkableBox> boxes) {
  int skipped = 0;
  for (const WalkableBox& box : boxes) {
    if (!finite(box.center) || !finite(box.halfExtents) || !finite(box.rotation) || !(box.halfExtents.x > 0.0f) ||
        !(box.halfExtents.z > 0.0f) || box.halfExtents.y < 0.0f) {
      ++skipped;
      continue;
    }
    const float len = glm::length(box.rotation);
    b.solids.push_back(solidBox(box, len > 1e-6f ? box.rotation / len : glm::quat(1.0f, 0.0f, 0.0f, 0.0f)));
  }
  if (skipped > 0) {
    b.note(std::to_string(skipped) + " box(es) skipped: non-finite or not positive in x and z");
  }
  if (b.solids.empty()) {
    return b.fail("boxes", "no walkable boxes to build from");
  }
  return true;
}

// grid: the voxel grid over the solids' bounds, coarsened (and noted) past the size caps, and the
// agent's limits in cells.
bool sizeGrid(Build& b) {
  const BuildSettings& bs = b.settings;
  rcConfig& cfg = b.cfg;
  cfg.cs = bs.cellSize;
  cfg.ch = bs.cellHeight;
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (const SolidBox& s : b.solids) {
    lo = glm::min(lo, s.lo);
    hi = glm::max(hi, s.hi);
  }
  // A margin of cells keeps the floor's outline off the grid's own edge.
  lo -= glm::vec3(2.0f * cfg.cs, 0.0f, 2.0f * cfg.cs);
  hi += glm::vec3(2.0f * cfg.cs, 0.0f, 2.0f * cfg.cs);
  rcVcopy(cfg.bmin, glm::value_ptr(lo));
  rcVcopy(cfg.bmax, glm::value_ptr(hi));
  const double area = double(hi.x - lo.x) * double(hi.z - lo.z);
  if (area / (double(cfg.cs) * cfg.cs) > bs.maxGridCells) {
    cfg.cs = static_cast<float>(std::sqrt(area / bs.maxGridCells) * 1.01);
    b.note("scene too large for the cell size; built with cell size " + std::to_string(cfg.cs));
  }
  if ((hi.y - lo.y) / cfg.ch > kMaxSpanCells) {
    cfg.ch = (hi.y - lo.y) / kMaxSpanCells;
    b.note("scene too tall for the cell height; built with cell height " + std::to_string(cfg.ch));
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
  return true;
}

// rasterise: each box fills its columns solid, sampled at cell centres; a column's top span is
// walkable when the face it ends in is flat enough. (Rasterising the faces would leave a box
// hollow, and the floor under a block would stay walkable.)
bool rasterise(Build& b) {
  const rcConfig& cfg = b.cfg;
  if (!rcCreateHeightfield(&b.log, *b.rc.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    return b.recastFail("heightfield");
  }
  const glm::vec3 lo = glm::make_vec3(cfg.bmin);
  const float walkableCos = std::cos(glm::radians(cfg.walkableSlopeAngle));
  const float ich = 1.0f / cfg.ch;
  for (const SolidBox& s : b.solids) {
    const int x0 = std::max(0, static_cast<int>(std::floor((s.lo.x - lo.x) / cfg.cs)));
    const int x1 = std::min(cfg.width - 1, static_cast<int>(std::floor((s.hi.x - lo.x) / cfg.cs)));
    const int z0 = std::max(0, static_cast<int>(std::floor((s.lo.z - lo.z) / cfg.cs)));
    const int z1 = std::min(cfg.height - 1, static_cast<int>(std::floor((s.hi.z - lo.z) / cfg.cs)));
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x) {
        float bottom, top, topCos;
        if (!column(s, lo.x + (float(x) + 0.5f) * cfg.cs, lo.z + (float(z) + 0.5f) * cfg.cs, bottom, top, topCos)) {
          continue;
        }
        const int smin = std::clamp(static_cast<int>(std::floor((bottom - lo.y) * ich)), 0, RC_SPAN_MAX_HEIGHT);
        const int smax = std::clamp(static_cast<int>(std::ceil((top - lo.y) * ich)), smin + 1, RC_SPAN_MAX_HEIGHT);
        const unsigned char spanArea = topCos > walkableCos ? RC_WALKABLE_AREA : RC_NULL_AREA;
        if (!rcAddSpan(&b.log, *b.rc.solid, x, z, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax),
                       spanArea, cfg.walkableClimb)) {
          return b.recastFail("rasterise");
        }
      }
    }
  }
  return true;
}

// filter walkables: no walking over ledges or under low ceilings; the walkable area, compacted, is
// eroded by the agent radius so agent centres keep clear of edges.
bool filterWalkables(Build& b) {
  const rcConfig& cfg = b.cfg;
  rcFilterLowHangingWalkableObstacles(&b.log, cfg.walkableClimb, *b.rc.solid);
  rcFilterLedgeSpans(&b.log, cfg.walkableHeight, cfg.walkableClimb, *b.rc.solid);
  rcFilterWalkableLowHeightSpans(&b.log, cfg.walkableHeight, *b.rc.solid);
  if (!rcBuildCompactHeightfield(&b.log, cfg.walkableHeight, cfg.walkableClimb, *b.rc.solid, *b.rc.chf)) {
    return b.recastFail("compact heightfield");
  }
  if (!rcErodeWalkableArea(&b.log, cfg.walkableRadius, *b.rc.chf)) {
    return b.recastFail("erode");
  }
  return true;
}

// regions: the walkable area split into watershed regions over its distance field.
bool buildRegions(Build& b) {
  if (!rcBuildDistanceField(&b.log, *b.rc.chf)) {
    return b.recastFail("distance field");
  }
  if (!rcBuildRegions(&b.log, *b.rc.chf, 0, b.cfg.minRegionArea, b.cfg.mergeRegionArea)) {
    return b.recastFail("regions");
  }
  return true;
}

// contours: each region's outline, simplified.
bool traceContours(Build& b) {
  if (!rcBuildContours(&b.log, *b.rc.chf, b.cfg.maxSimplificationError, b.cfg.maxEdgeLen, *b.rc.cset)) {
    return b.recastFail("contours");
  }
  return true;
}

// polygons: the outlines as convex polygons; fails when nothing walkable is left.
bool buildPolygons(Build& b) {
  if (!rcBuildPolyMesh(&b.log, *b.rc.cset, b.cfg.maxVertsPerPoly, *b.rc.pmesh)) {
    return b.recastFail("polygons");
  }
  if (b.rc.pmesh->npolys == 0) {
    return b.fail("polygons", "no walkable area: the boxes are too small for the agent radius, too steep or too low");
  }
  return true;
}

// detail mesh: triangles that follow the surface's height within each polygon.
bool buildDetail(Build& b) {
  if (!rcBuildPolyMeshDetail(&b.log, *b.rc.pmesh, *b.rc.chf, b.cfg.detailSampleDist, b.cfg.detailSampleMaxError,
                             *b.rc.dmesh)) {
    return b.recastFail("detail mesh");
  }
  return true;
}

// tile data: walkable polygons flagged, everything packed into one Detour tile.
bool packTile(Build& b) {
  rcPolyMesh& pmesh = *b.rc.pmesh;
  const rcPolyMeshDetail& dmesh = *b.rc.dmesh;
  for (int i = 0; i < pmesh.npolys; ++i) {
    pmesh.flags[i] = pmesh.areas[i] != RC_NULL_AREA ? kWalkFlag : 0;
  }
  dtNavMeshCreateParams params{};
  params.verts = pmesh.verts;
  params.vertCount = pmesh.nverts;
  params.polys = pmesh.polys;
  params.polyAreas = pmesh.areas;
  params.polyFlags = pmesh.flags;
  params.polyCount = pmesh.npolys;
  params.nvp = pmesh.nvp;
  params.detailMeshes = dmesh.meshes;
  params.detailVerts = dmesh.verts;
  params.detailVertsCount = dmesh.nverts;
  params.detailTris = dmesh.tris;
  params.detailTriCount = dmesh.ntris;
  params.walkableHeight = b.settings.agentHeight;
  params.walkableRadius = b.settings.agentRadius;
  params.walkableClimb = b.settings.agentMaxClimb;
  rcVcopy(params.bmin, pmesh.bmin);
  rcVcopy(params.bmax, pmesh.bmax);
  params.cs = b.cfg.cs;
  params.ch = b.cfg.ch;
  params.buildBvTree = true;
  if (!dtCreateNavMeshData(&params, &b.tile.bytes, &b.tile.size)) {
    return b.fail("tile data", "Detour could not pack the mesh (too many vertices for one tile?)");
  }
  return true;
}

uint64_t digestOf(const TileData& tile) {
  uint64_t digest = 1469598103934665603ull;
  for (int i = 0; i < tile.size; ++i) {
    digest = (digest ^ tile.bytes[i]) * 1099511628211ull;
  }
  return digest;
}

// navmesh: the tile in a Detour mesh (which takes the data over), and a query over it.
bool makeNavMesh(Build& b, BuiltMesh& out) {
  const uint64_t digest = digestOf(b.tile);
  MeshPtr mesh(dtAllocNavMesh());
  if (!mesh) {
    return b.fail("navmesh", "out of memory");
  }
  if (dtStatusFailed(mesh->init(b.tile.bytes, b.tile.size, DT_TILE_FREE_DATA))) {
    return b.fail("navmesh", "Detour could not initialise the mesh");
  }
  b.tile.release();
  QueryPtr query(dtAllocNavMeshQuery());
  if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes))) {
    return b.fail("query", "Detour could not initialise the query");
  }
  out.mesh = std::move(mesh);
  out.query = std::move(query);
  out.cellSize = b.cfg.cs;
  out.digest = digest;
  return true;
}

// ---- the kept tiles

// Every input of a build, as bytes: equal keys, equal meshes.
std::vector<unsigned char> keyOf(std::span<const WalkableBox> boxes, const BuildSettings& s) {
  std::vector<unsigned char> key;
  auto put = [&](const auto& v) {
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    key.insert(key.end(), p, p + sizeof v);
  };
  for (float f : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb, s.maxSlopeDegrees}) {
    put(f);
  }
  put(s.maxGridCells);
  for (const WalkableBox& b : boxes) {
    for (float f : {b.center.x, b.center.y, b.center.z, b.halfExtents.x, b.halfExtents.y, b.halfExtents.z, b.rotation.w,
                    b.rotation.x, b.rotation.y, b.rotation.z}) {
      put(f);
    }
  }
  return key;
}

struct KeptTile {
  std::vector<unsigned char> key;
  std::vector<unsigned char> tile;
  BuildResult result;  // ok, polygons, cellSize and notes of the build that made it
};

// A few ring variants and the odd test scene; the oldest goes first.
constexpr size_t kKeptTiles = 8;

class TileCache {
 public:
  // The kept tile of this input copied into `tile`, and its result; false when there is none.
  bool find(const std::vector<unsigned char>& key, TileData& tile, BuildResult& result) {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < kept_.size(); ++i) {
      if (kept_[i].key != key) {
        continue;
      }
      std::rotate(kept_.begin(), kept_.begin() + long(i), kept_.begin() + long(i) + 1);
      const KeptTile& k = kept_.front();
      tile.bytes = static_cast<unsigned char*>(dtAlloc(int(k.tile.size()), DT_ALLOC_PERM));
      if (!tile.bytes) {
        return false;
      }
      std::memcpy(tile.bytes, k.tile.data(), k.tile.size());
      tile.size = int(k.tile.size());
      result = k.result;
      return true;
    }
    return false;
  }
  void keep(std::vector<unsigned char> key, const TileData& tile, const BuildResult& result) {
    keep(KeptTile{std::move(key), std::vector<unsigned char>(tile.bytes, tile.bytes + tile.size), result});
  }
  void keep(KeptTile k) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(kept_, [&](const KeptTile& t) { return t.key == k.key; });
    if (kept_.size() >= kKeptTiles) {
      kept_.pop_back();
    }
    kept_.insert(kept_.begin(), std::move(k));
  }
  // Oldest first, so that keeping them again in order leaves the same order.
  std::vector<KeptTile> all() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return {kept_.rbegin(), kept_.rend()};
  }

 private:
  std::mutex mutex_;
  std::vector<KeptTile> kept_;  // most recently used first
};

TileCache& tileCache() {
  static TileCache cache;
  return cache;
}

constexpr char kTilesMagic[8] = {'B', 'B', 'N', 'A', 'V', 'T', '1', '\n'};

void putBytes(std::vector<unsigned char>& out, const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  out.insert(out.end(), b, b + n);
}
void putBlock(std::vector<unsigned char>& out, std::span<const unsigned char> block) {
  const auto n = uint32_t(block.size());
  putBytes(out, &n, sizeof n);
  putBytes(out, block.data(), block.size());
}

// Reads the file's pieces in order; false once it runs short.
struct TilesReader {
  std::span<const unsigned char> rest;
  bool take(void* to, size_t n) {
    if (rest.size() < n) {
      return false;
    }
    std::memcpy(to, rest.data(), n);
    rest = rest.subspan(n);
    return true;
  }
  bool block(std::vector<unsigned char>& to, size_t most) {
    uint32_t n = 0;
    if (!take(&n, sizeof n) || n > most || rest.size() < n) {
      return false;
    }
    to.assign(rest.begin(), rest.begin() + n);
    rest = rest.subspan(n);
    return true;
  }
};

}  // namespace

std::vector<unsigned char> keptTiles() {
  std::vector<unsigned char> out(std::begin(kTilesMagic), std::end(kTilesMagic));
  const std::vector<KeptTile> kept = tileCache().all();
  const auto count = uint32_t(kept.size());
  putBytes(out, &count, sizeof count);
  for (const KeptTile& k : kept) {
    putBlock(out, k.key);
    putBlock(out, k.tile);
    const int32_t polygons = k.result.polygons;
    putBytes(out, &polygons, sizeof polygons);
    putBytes(out, &k.result.cellSize, sizeof k.result.cellSize);
    putBlock(out, std::span(reinterpret_cast<const unsigned char*>(k.result.message.data()), k.result.message.size()));
  }
  return out;
}

bool keepTiles(std::span<const unsigned char> bytes, std::string& error) {
  constexpr size_t kMostBytes = 64u << 20;
  TilesReader in{bytes};
  char magic[sizeof kTilesMagic] = {};
  uint32_t count = 0;
  if (!in.take(magic, sizeof magic) || std::memcmp(magic, kTilesMagic, sizeof magic) != 0 ||
      !in.take(&count, sizeof count) || count > kKeptTiles) {
    error = "not a file of navigation tiles";
    return false;
  }
  std::vector<KeptTile> read(count);
  for (KeptTile& k : read) {
    std::vector<unsigned char> message;
    int32_t polygons = 0;
    if (!in.block(k.key, kMostBytes) || !in.block(k.tile, kMostBytes) || k.tile.empty() ||
        !in.take(&polygons, sizeof polygons) || !in.take(&k.result.cellSize, sizeof k.result.cellSize) ||
        !in.block(message, kMostBytes)) {
      error = "the file of navigation tiles is cut short";
      return false;
    }
    k.result.ok = true;
    k.result.polygons = polygons;
    k.result.message.assign(message.begin(), message.end());
  }
  if (!in.rest.empty()) {
    error = "the file of navigation tiles runs on past its tiles";
    return false;
  }
  for (KeptTile& k : read) {
    tileCache().keep(std::move(k));
  }
  return true;
}

BuildResult buildMesh(std::span<const WalkableBox> boxes, const BuildSettings& settings, BuiltMesh& out) {
  BuildResult result;
  Build b(settings, result);
  std::vector<unsigned char> key = keyOf(boxes, settings);
  if (tileCache().find(key, b.tile, result)) {
    b.cfg.cs = result.cellSize;
    result.reused = makeNavMesh(b, out);
    return result;
  }
  if (!checkSettings(b) || !acceptBoxes(b, boxes)) {
    return result;
  }
  if (!b.rc.allocated()) {
    b.fail("rasterise", "out of memory");
    return result;
  }
  if (!sizeGrid(b) || !rasterise(b) || !filterWalkables(b) || !buildRegions(b) || !traceContours(b) ||
      !buildPolygons(b) || !buildDetail(b) || !packTile(b)) {
    return result;
  }
  result.ok = true;
  result.polygons = b.rc.pmesh->npolys;
  result.cellSize = b.cfg.cs;
  tileCache().keep(std::move(key), b.tile, result);
  makeNavMesh(b, out);
  return result;
}

}  // namespace bb::nav
