// Meshes are generated as latitude/longitude grids: a ring of vertices per latitude, joined to
// the next ring by quads. Hard edges (box faces, cylinder caps) get their own vertices so each
// face keeps a flat normal.
#include "platform/render/Meshes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bb::render {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void addQuad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  // a b c d counter-clockwise seen from outside.
  m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// Rings of a surface of revolution around y. profile(i) gives (radius, y, normal radial, normal y)
// for ring i; rings are listed from the bottom up.
struct ProfilePoint {
  float radius, y, nr, ny;
};

void addRevolution(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  const int cols = segments + 1;  // a seam column repeats the first so indices stay a grid
  for (const ProfilePoint& p : profile) {
    for (int s = 0; s < cols; ++s) {
      const float a = 2.0f * kPi * static_cast<float>(s % segments) / static_cast<float>(segments);
      const float cx = std::cos(a), sz = -std::sin(a);
      m.vertices.push_back({Vec3(p.radius * cx, p.y, p.radius * sz), glm::normalize(Vec3(p.nr * cx, p.ny, p.nr * sz))});
    }
  }
  for (std::size_t r = 0; r + 1 < profile.size(); ++r) {
    for (int s = 0; s < segments; ++s) {
      const auto i0 = base + static_cast<std::uint32_t>(r * cols + s);
      const auto i1 = i0 + 1;
      const auto j0 = i0 + static_cast<std::uint32_t>(cols);
      const auto j1 = j0 + 1;
      // Angle grows towards -z, which is counter-clockwise seen from +y, so i0 -> i1 -> j1 -> j0
      // winds outwards.
      if (profile[r].radius <= 0.0f) {
        m.indices.insert(m.indices.end(), {i0, j1, j0});  // bottom pole: one triangle per segment
      } else if (profile[r + 1].radius <= 0.0f) {
        m.indices.insert(m.indices.end(), {i0, i1, j0});  // top pole
      } else {
        addQuad(m, i0, i1, j1, j0);
      }
    }
  }
}

void addDisc(MeshData& m, float y, float radius, int segments, bool up) {
  const auto centre = static_cast<std::uint32_t>(m.vertices.size());
  const Vec3 n(0, up ? 1.0f : -1.0f, 0);
  m.vertices.push_back({Vec3(0, y, 0), n});
  for (int s = 0; s < segments; ++s) {
    const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
    m.vertices.push_back({Vec3(radius * std::cos(a), y, -radius * std::sin(a)), n});
  }
  for (int s = 0; s < segments; ++s) {
    const auto a = centre + 1 + static_cast<std::uint32_t>(s);
    const auto b = centre + 1 + static_cast<std::uint32_t>((s + 1) % segments);
    if (up) {
      m.indices.insert(m.indices.end(), {centre, a, b});
    } else {
      m.indices.insert(m.indices.end(), {centre, b, a});
    }
  }
}

}  // namespace

MeshData makeBox() {
  MeshData m;
  // Each face: normal, and two axes u, v with u x v = normal, so corners listed as
  // -u-v, +u-v, +u+v, -u+v wind counter-clockwise seen from outside.
  const Vec3 faces[6][3] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}},
      {{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  for (const auto& f : faces) {
    const Vec3 n = f[0], u = f[1], v = f[2];
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (const Vec2 c : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
      m.vertices.push_back({0.5f * (n + c.x * u + c.y * v), n});
    }
    addQuad(m, base, base + 1, base + 2, base + 3);
  }
  return m;
}

MeshData makeSphere(int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= rings; ++r) {
    const float lat = -0.5f * kPi + kPi * static_cast<float>(r) / static_cast<float>(rings);
    const float c = r == 0 || r == rings ? 0.0f : std::cos(lat);
    profile.push_back({0.5f * c, 0.5f * std::sin(lat), c, std::sin(lat)});
  }
  MeshData m;
  addRevolution(m, profile, segments);
  return m;
}

MeshData makeCapsule(int segments, int ringsPerCap) {
  segments = std::max(segments, 3);
  ringsPerCap = std::max(ringsPerCap, 1);
  std::vector<ProfilePoint> profile;
  // Bottom cap from the pole up to the equator at y = -0.5, then the top cap from y = +0.5; the
  // band between the two equator rings is the cylinder wall (both rings share the radial normal).
  for (int r = 0; r <= ringsPerCap; ++r) {
    const float lat = -0.5f * kPi + 0.5f * kPi * static_cast<float>(r) / static_cast<float>(ringsPerCap);
    const float c = r == 0 ? 0.0f : std::cos(lat);
    profile.push_back({0.5f * c, -0.5f + 0.5f * std::sin(lat), c, std::sin(lat)});
  }
  for (int r = 0; r <= ringsPerCap; ++r) {
    const float lat = 0.5f * kPi * static_cast<float>(r) / static_cast<float>(ringsPerCap);
    const float c = r == ringsPerCap ? 0.0f : std::cos(lat);
    profile.push_back({0.5f * c, 0.5f + 0.5f * std::sin(lat), c, std::sin(lat)});
  }
  MeshData m;
  addRevolution(m, profile, segments);
  return m;
}

MeshData makeCylinder(int segments) {
  segments = std::max(segments, 3);
  MeshData m;
  addRevolution(m, {{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}}, segments);
  addDisc(m, 0.5f, 0.5f, segments, true);
  addDisc(m, -0.5f, 0.5f, segments, false);
  return m;
}

MeshData makeQuad() {
  MeshData m;
  const Vec3 n(0, 1, 0);
  // Seen from +y, counter-clockwise is x then -z.
  m.vertices = {{{-0.5f, 0, 0.5f}, n}, {{0.5f, 0, 0.5f}, n}, {{0.5f, 0, -0.5f}, n}, {{-0.5f, 0, -0.5f}, n}};
  addQuad(m, 0, 1, 2, 3);
  return m;
}

MeshData makeMesh(Mesh kind, int detail) {
  switch (kind) {
    case Mesh::Box:
      return makeBox();
    case Mesh::Sphere:
      return detail >= 2 ? makeSphere(8, 4) : detail == 1 ? makeSphere(12, 6) : makeSphere();
    case Mesh::Capsule:
      return detail >= 2 ? makeCapsule(8, 1) : detail == 1 ? makeCapsule(8, 2) : makeCapsule();
    case Mesh::Cylinder:
      return detail >= 2 ? makeCylinder(8) : detail == 1 ? makeCylinder(12) : makeCylinder();
    case Mesh::Quad:
      return makeQuad();
    case Mesh::Count:
      break;
  }
  return makeBox();
}

}  // namespace bb::render
