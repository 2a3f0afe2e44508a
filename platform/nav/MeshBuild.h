#pragma once
// The navigation mesh build, a pipeline of named stages from walkable boxes to a Detour mesh and its
// query. A failed stage ends the build; the result names the stage and Recast's own errors.
#include <cstdint>
#include <span>

#include "platform/nav/NavDetail.h"
#include "platform/nav/NavWorld.h"

namespace bb::nav {

struct BuiltMesh {
  MeshPtr mesh;
  QueryPtr query;
  float cellSize = 0.0f;  // the cell size actually used
  uint64_t digest = 0;    // of the tile data, see NavWorld::meshDigest
};

// Builds a mesh from the boxes into `out`. The result carries ok, polygons, cellSize and the
// message (notes on a success, notes and the failed stage otherwise); `out` stays empty on failure.
// milliseconds is left for the caller, who knows what else the build includes.
BuildResult buildMesh(std::span<const WalkableBox> boxes, const BuildSettings& settings, BuiltMesh& out);

}  // namespace bb::nav
