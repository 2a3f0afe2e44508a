#pragma once
// Exact closest-point queries over one side's fighters, rebuilt once per frame.
//
// The fighters' rule is a scan of every opponent in collection order that keeps the first one whose
// squared distance is strictly smaller than the best so far: the smallest squared distance wins, and
// of equal ones the earliest index. This grid gives the same answer without the scan: points are
// bucketed by (x, z) into square cells (about two points a cell, counting-sorted so that a cell lists
// its points in index order), and a query visits the cells ring by ring around its own cell. After
// ring r every unvisited point lies outside the box of rings 0..r, so its distance is at least the
// distance from the query to that box's border; once that bound exceeds the best squared distance
// (with a margin for float rounding) no unvisited point can win or tie, and the query stops. Squared
// distances are computed exactly as the scan computes them, so ties compare equal in both.
// Points that are not finite never beat the scan's starting value of infinity and are left out.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/Math.h"

namespace bb {

class ClosestGrid {
 public:
  // The squared distance as the fighters' scan computes it (single precision, x then y then z).
  static float squaredDistance(Vec3 a, Vec3 b) {
    const Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
  }
  // The scan itself: index of the closest point, the earliest of equals; -1 when none is closer than
  // infinity (no points, or none finite).
  static int scan(std::span<const Vec3> points, Vec3 p);

  void build(std::span<const Vec3> points);
  // Same answer as scan() over the points given to build().
  int closest(Vec3 p) const;
  size_t size() const { return count_; }

 private:
  struct Entry {
    int index;
    Vec3 pos;
  };
  void visitCell(int64_t x, int64_t z, Vec3 p, float& best, int& bestIndex) const;

  size_t count_ = 0;
  std::vector<Entry> entries_;       // finite points grouped by cell, index order within a cell
  std::vector<uint32_t> cellStart_;  // nx * nz + 1 offsets into entries_
  std::vector<uint32_t> fill_;       // build()'s write positions, kept for the next build
  double minX_ = 0.0, minZ_ = 0.0, cell_ = 1.0;
  int64_t nx_ = 0, nz_ = 0;
};

}  // namespace bb
