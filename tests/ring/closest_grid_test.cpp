// The grid search must give exactly the answer of the fighters' scan: the smallest squared distance,
// the earliest index among equals, nothing when no distance is below infinity. Point sets that make
// the grid's pruning work hard: lattices full of ties, points on cell borders, one spot for all, a
// thin line, huge coordinates, non-finite entries, queries far outside the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "ring/ClosestGrid.h"

using namespace bb;

namespace {

struct PointSet {
  const char* name;
  std::vector<Vec3> (*make)(std::mt19937& rng, int n);
};

std::vector<Vec3> uniform(std::mt19937& rng, int n) {
  std::uniform_real_distribution<float> u(-8.0f, 8.0f), y(0.5f, 2.0f);
  std::vector<Vec3> v;
  for (int k = 0; k < n; ++k) {
    // NOLINTNEXTLINE(performance-inefficient-vector-operation): a handful of items
    v.push_back({u(rng), y(rng), u(rng)});
  }
  return v;
}
std::vector<Vec3> lattice(std::mt19937& rng, int n) {
  std::uniform_int_distribution<int> u(-4, 4);
  std::vector<Vec3> v;
  for (int k = 0; k < n; ++k) {
    // NOLINTNEXTLINE(performance-inefficient-vector-operation): a handful of items
    v.push_back({float(u(rng)), 1.0f, float(u(rng))});
  }
  return v;
}
std::vector<Vec3> onePoint(std::mt19937&, int n) { return std::vector<Vec3>(size_t(n), Vec3(1.5f, 1.0f, -2.0f)); }
std::vector<Vec3> line(std::mt19937& rng, int n) {
  std::uniform_real_distribution<float> u(-1000.0f, 1000.0f);
  std::vector<Vec3> v;
  for (int k = 0; k < n; ++k) {
    // NOLINTNEXTLINE(performance-inefficient-vector-operation): a handful of items
    v.push_back({u(rng), 1.0f, 0.25f});
  }
  return v;
}
std::vector<Vec3> huge(std::mt19937& rng, int n) {
  std::uniform_real_distribution<float> u(-1e7f, 1e7f);
  std::vector<Vec3> v;
  for (int k = 0; k < n; ++k) {
    // NOLINTNEXTLINE(performance-inefficient-vector-operation): a handful of items
    v.push_back({u(rng), u(rng), u(rng)});
  }
  return v;
}
std::vector<Vec3> withNonFinite(std::mt19937& rng, int n) {
  std::vector<Vec3> v = lattice(rng, n);
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  for (size_t k = 0; k < v.size(); k += 3) {
    v[k] = k % 2 ? Vec3(nan, 1.0f, 0.0f) : Vec3(inf, 1.0f, -inf);
  }
  return v;
}
std::vector<Vec3> clusters(std::mt19937& rng, int n) {
  std::normal_distribution<float> g(0.0f, 0.05f);
  std::vector<Vec3> v;
  for (int k = 0; k < n; ++k) {
    const float cx = k % 2 ? -6.0f : 6.0f;
    v.push_back({cx + g(rng), 1.0f, g(rng)});
  }
  return v;
}

const PointSet kSets[] = {{"uniform", uniform}, {"lattice", lattice},         {"onePoint", onePoint}, {"line", line},
                          {"huge", huge},       {"nonFinite", withNonFinite}, {"clusters", clusters}};

std::vector<Vec3> queriesFor(const std::vector<Vec3>& pts, std::mt19937& rng) {
  std::uniform_real_distribution<float> u(-12.0f, 12.0f);
  std::uniform_int_distribution<int> li(-6, 6);
  std::vector<Vec3> q;
  for (int k = 0; k < 60; ++k) {
    // NOLINTNEXTLINE(performance-inefficient-vector-operation): a handful of items
    q.push_back({u(rng), 1.0f, u(rng)});
  }
  for (int k = 0; k < 60; ++k) {
    q.push_back({float(li(rng)) * 0.5f, 1.0f, float(li(rng)) * 0.5f});  // ties
  }
  for (size_t k = 0; k < pts.size() && k < 40; ++k) {
    q.push_back(pts[k]);
  }
  q.push_back({1e6f, 1.0f, -1e6f});
  q.push_back({0.0f, -500.0f, 0.0f});
  q.push_back({std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f});
  return q;
}

TEST(ClosestGrid, AgreesWithTheScanIncludingTiesAndNonFinitePoints) {
  std::mt19937 rng(7);
  for (const PointSet& set : kSets) {
    for (int n : {0, 1, 2, 3, 17, 200, 2000}) {
      const std::vector<Vec3> pts = set.make(rng, n);
      ClosestGrid grid;
      grid.build(pts);
      for (const Vec3& q : queriesFor(pts, rng)) {
        ASSERT_EQ(grid.closest(q), ClosestGrid::scan(pts, q))
            << set.name << " n=" << n << " query (" << q.x << ", " << q.y << ", " << q.z << ")";
      }
    }
  }
}

TEST(ClosestGrid, EqualDistancesGoToTheEarliestIndexWhateverTheCells) {
  // Four points at distance 2 around the query, each in a different cell; the earliest index wins.
  const std::vector<Vec3> order[] = {
      {{2, 1, 0}, {-2, 1, 0}, {0, 1, 2}, {0, 1, -2}, {9, 1, 9}},
      {{9, 1, 9}, {0, 1, -2}, {0, 1, 2}, {-2, 1, 0}, {2, 1, 0}},
  };
  for (const auto& pts : order) {
    ClosestGrid grid;
    grid.build(pts);
    EXPECT_EQ(grid.closest({0, 1, 0}), pts[0].x == 9 ? 1 : 0);
  }
}

TEST(ClosestGrid, RebuildReplacesThePoints) {
  ClosestGrid grid;
  grid.build(std::vector<Vec3>{{0, 0, 0}, {5, 0, 5}});
  EXPECT_EQ(grid.closest({4, 0, 4}), 1);
  grid.build(std::vector<Vec3>{{5, 0, 5}});
  EXPECT_EQ(grid.closest({0, 0, 0}), 0);
  grid.build(std::vector<Vec3>{});
  EXPECT_EQ(grid.closest({0, 0, 0}), -1);
}

}  // namespace
