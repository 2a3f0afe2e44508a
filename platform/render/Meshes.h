#pragma once
// Procedural meshes, built on the CPU once at start and uploaded by the renderer. Triangles wind
// counter-clockwise seen from outside (the face normal by the right-hand rule points outwards).
#include <cstdint>
#include <vector>

#include "platform/render/Types.h"

namespace bb::render {

struct Vertex {
  Vec3 position;
  Vec3 normal;
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
};

// `segments` around the axis, `rings` from pole to pole (sphere) or per half sphere (capsule).
// Values below the minimum that still makes a closed solid are raised to it.
MeshData makeBox();
MeshData makeSphere(int segments = 20, int rings = 12);
MeshData makeCapsule(int segments = 16, int ringsPerCap = 5);
MeshData makeCylinder(int segments = 20);
MeshData makeQuad();
// Three levels of detail per kind: 0 for things close to the camera, 1 for things a few dozen
// pixels tall, 2 for a few pixels (eyes and hands across the ring), where the rasteriser would
// spend its time on vertices nobody sees.
inline constexpr int kDetailLevels = 3;
MeshData makeMesh(Mesh kind, int detail = 0);

}  // namespace bb::render
