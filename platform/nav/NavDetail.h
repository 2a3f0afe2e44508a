#pragma once
// What the navigation library's sources share: owning handles for Detour's objects, the polygon flag
// the mesh and every query agree on, input checks. Internal: only the library's sources include
// Detour.
#include <DetourAlloc.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <memory>

#ifndef GLM_FORCE_SILENT_WARNINGS
#define GLM_FORCE_SILENT_WARNINGS
#endif
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bb::nav {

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

// Every walkable polygon carries this flag, and every query includes only it.
inline constexpr unsigned short kWalkFlag = 1;

inline bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(glm::quat q) { return std::isfinite(q.w) && finite(glm::vec3(q.x, q.y, q.z)); }

}  // namespace bb::nav
