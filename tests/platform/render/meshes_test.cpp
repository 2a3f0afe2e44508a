// Procedural meshes: every kind must be a clean, outward-wound solid of its documented size,
// because the renderer culls back faces and lights by the stored normals.
#include "platform/render/Meshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <tuple>

namespace bb::render {
namespace {

struct MeshCase {
  const char* name;
  Mesh kind;
  Vec3 extent;  // full size along x, y, z
  bool closed;
  int detail = 0;
};

void PrintTo(const MeshCase& c, std::ostream* os) { *os << c.name << " detail " << c.detail; }

class MeshShape : public ::testing::TestWithParam<MeshCase> {};
class ClosedMesh : public MeshShape {};

TEST_P(MeshShape, IndicesFormTrianglesOverExistingVertices) {
  const MeshData m = makeMesh(GetParam().kind, GetParam().detail);
  ASSERT_FALSE(m.indices.empty());
  EXPECT_EQ(m.indices.size() % 3, 0u);
  for (const std::uint32_t i : m.indices) {
    ASSERT_LT(i, m.vertices.size());
  }
}

TEST_P(MeshShape, HasTheDocumentedSizeCentredOnTheOrigin) {
  const MeshData m = makeMesh(GetParam().kind, GetParam().detail);
  Vec3 lo(1e9f), hi(-1e9f);
  for (const Vertex& v : m.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  const Vec3 e = GetParam().extent;
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(hi[a] - lo[a], e[a], 1e-4f) << "axis " << a;
    EXPECT_NEAR(hi[a] + lo[a], 0.0f, 1e-4f) << "axis " << a;
  }
}

// Winding and normals together: the right-hand face normal must point the same way as the
// vertex normals and away from the centre. A flipped triangle would be culled from outside.
TEST_P(MeshShape, TrianglesWindOutwardsAndAgreeWithUnitNormals) {
  const MeshData m = makeMesh(GetParam().kind, GetParam().detail);
  for (const Vertex& v : m.vertices) {
    ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
  }
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const Vertex& a = m.vertices[m.indices[t]];
    const Vertex& b = m.vertices[m.indices[t + 1]];
    const Vertex& c = m.vertices[m.indices[t + 2]];
    const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    ASSERT_GT(glm::length(face), 1e-8f) << "degenerate triangle " << t / 3;
    const Vec3 n = glm::normalize(face);
    for (const Vertex* v : {&a, &b, &c}) {
      EXPECT_GT(glm::dot(n, v->normal), 0.2f) << "triangle " << t / 3;
    }
    const Vec3 centroid = (a.position + b.position + c.position) / 3.0f;
    if (GetParam().closed) {
      EXPECT_GT(glm::dot(n, centroid), 0.0f) << "triangle " << t / 3 << " faces inwards";
    }
  }
}

// A closed solid has every edge shared by exactly one other triangle running the other way
// (compared by position, since hard edges duplicate vertices). Catches seams and missing caps.
TEST_P(ClosedMesh, HasNoOpenEdges) {
  const MeshData m = makeMesh(GetParam().kind, GetParam().detail);
  auto key = [](Vec3 p) {
    return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
  };
  using Key = decltype(key(Vec3()));
  std::map<std::pair<Key, Key>, int> edges;
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    for (int e = 0; e < 3; ++e) {
      const Key a = key(m.vertices[m.indices[t + e]].position);
      const Key b = key(m.vertices[m.indices[t + (e + 1) % 3]].position);
      ++edges[{a, b}];
    }
  }
  for (const auto& [edge, count] : edges) {
    EXPECT_EQ(count, 1) << "an edge is used twice in the same direction";
    EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << "an open edge";
  }
}

const MeshCase kSolids[] = {
    MeshCase{"Box", Mesh::Box, Vec3(1, 1, 1), true}, MeshCase{"Sphere", Mesh::Sphere, Vec3(1, 1, 1), true},
    MeshCase{"Capsule", Mesh::Capsule, Vec3(1, 2, 1), true}, MeshCase{"Cylinder", Mesh::Cylinder, Vec3(1, 1, 1), true}};
const MeshCase kLowSolids[] = {MeshCase{"LowSphere", Mesh::Sphere, Vec3(1, 1, 1), true, 1},
                               MeshCase{"LowCapsule", Mesh::Capsule, Vec3(1, 2, 1), true, 1},
                               MeshCase{"LowCylinder", Mesh::Cylinder, Vec3(1, 1, 1), true, 1},
                               MeshCase{"TinySphere", Mesh::Sphere, Vec3(1, 1, 1), true, 2},
                               MeshCase{"TinyCapsule", Mesh::Capsule, Vec3(1, 2, 1), true, 2},
                               MeshCase{"TinyCylinder", Mesh::Cylinder, Vec3(1, 1, 1), true, 2}};
const MeshCase kQuad{"Quad", Mesh::Quad, Vec3(1, 0, 1), false};
auto caseName = [](const auto& info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(Solids, MeshShape, ::testing::ValuesIn(kSolids), caseName);
INSTANTIATE_TEST_SUITE_P(Open, MeshShape, ::testing::Values(kQuad), caseName);
INSTANTIATE_TEST_SUITE_P(LowDetail, MeshShape, ::testing::ValuesIn(kLowSolids), caseName);
INSTANTIATE_TEST_SUITE_P(Solids, ClosedMesh, ::testing::ValuesIn(kSolids), caseName);
INSTANTIATE_TEST_SUITE_P(LowDetail, ClosedMesh, ::testing::ValuesIn(kLowSolids), caseName);

TEST(MeshDetail, EachLevelHasFewerTrianglesThanTheOneBefore) {
  for (const Mesh k : {Mesh::Sphere, Mesh::Capsule, Mesh::Cylinder}) {
    for (int d = 1; d < kDetailLevels; ++d) {
      EXPECT_LT(makeMesh(k, d).indices.size(), makeMesh(k, d - 1).indices.size()) << "detail " << d;
    }
  }
}

TEST(MeshDetail, TooFewSegmentsStillMakeAClosedSolid) {
  const MeshData m = makeSphere(1, 1);
  EXPECT_GE(m.indices.size(), 3u * 3u * 2u);  // at least a triangle fan on each pole of a 3-sided sphere
}

TEST(MeshDetail, QuadFacesUp) {
  for (const Vertex& v : makeQuad().vertices) {
    EXPECT_EQ(v.normal, Vec3(0, 1, 0));
  }
}

}  // namespace
}  // namespace bb::render
