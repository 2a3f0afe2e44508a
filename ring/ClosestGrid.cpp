/*
 * Buckets points into a flat grid and answers closest-point queries from it. build() passes over
 * the points three times: for the bounds, for the count per cell, and to place them. closest()
 * reads what the latest build() left and hands each cell to visitCell(), which carries the best
 * distance and index along. The bounds and cell arithmetic use doubles, while distances stay in
 * float to match scan().
 */
#include "ring/ClosestGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Buffers.h"

namespace bb {

namespace {
constexpr int64_t kMaxCellsPerAxis = 1024;
constexpr double kPointsPerCell = 2.0;
// Query cell coordinates are clamped far outside the grid so that they never overflow.
constexpr double kFarCells = 1e12;

// Height counts too, although cells use only x and z: a point with a non-finite y could never win.
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

int ClosestGrid::scan(std::span<const Vec3> points, Vec3 p) {
  float best = std::numeric_limits<float>::infinity();
  int choice = -1;
  for (size_t k = 0; k < points.size(); ++k) {
    const float d = squaredDistance(points[k], p);
    if (d < best) {
      best = d;
      choice = int(k);
    }
  }
  return choice;
}

void ClosestGrid::build(std::span<const Vec3> points) {
  count_ = points.size();
  entries_.clear();
  cellStart_.clear();
  nx_ = nz_ = 0;
  double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, z0 = x0, z1 = -x0;
  size_t n = 0;
  for (const Vec3& q : points) {
    if (!finite(q)) {
      continue;
    }
    ++n;
    x0 = std::min(x0, double(q.x));
    x1 = std::max(x1, double(q.x));
    z0 = std::min(z0, double(q.z));
    z1 = std::max(z1, double(q.z));
  }
  if (n == 0) {
    // entries_ is already empty here, which makes closest() answer -1.
    return;
  }
  const double w = x1 - x0, h = z1 - z0;
  // Sized for two points a cell: 50 points over 100 x 100 give sqrt(2 * 10000 / 50) = 20, so 6
  // cells per axis.
  double cell = std::sqrt(kPointsPerCell * std::max(w * h, 1e-12) / double(n));
  // Points on a line have almost no area and would get tiny cells; dividing the extent by 1023
  // keeps each axis within 1024.
  cell = std::max({cell, w / double(kMaxCellsPerAxis - 1), h / double(kMaxCellsPerAxis - 1), 1e-6});
  minX_ = x0;
  minZ_ = z0;
  cell_ = cell;
  nx_ = std::min<int64_t>(int64_t(w / cell) + 1, kMaxCellsPerAxis);
  nz_ = std::min<int64_t>(int64_t(h / cell) + 1, kMaxCellsPerAxis);

  auto cellOf = [&](Vec3 q) {
    const int64_t cx = std::clamp<int64_t>(int64_t((double(q.x) - minX_) / cell_), 0, nx_ - 1);
    const int64_t cz = std::clamp<int64_t>(int64_t((double(q.z) - minZ_) / cell_), 0, nz_ - 1);
    return size_t(cz * nx_ + cx);
  };
  reserveGrowing(cellStart_, size_t(nx_ * nz_) + 1);
  cellStart_.assign(size_t(nx_ * nz_) + 1, 0);
  for (const Vec3& q : points) {
    if (finite(q)) {
      // Counted one slot up so that the running sum yields start offsets: counts 2, 0, 3 become 0,
      // 2, 2, 5, and an empty cell starts where it ends.
      ++cellStart_[cellOf(q) + 1];
    }
  }
  for (size_t c = 1; c < cellStart_.size(); ++c) {
    cellStart_[c] += cellStart_[c - 1];
  }
  reserveGrowing(entries_, n);
  entries_.resize(n);
  reserveGrowing(fill_, cellStart_.size() - 1);
  fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
  for (size_t k = 0; k < points.size(); ++k) {
    if (finite(points[k])) {
      entries_[fill_[cellOf(points[k])]++] = Entry{int(k), points[k]};
    }
  }
}

void ClosestGrid::visitCell(int64_t x, int64_t z, Vec3 p, float& best, int& bestIndex) const {
  const size_t c = size_t(z * nx_ + x);
  for (uint32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
    const Entry& e = entries_[k];
    const float d = squaredDistance(e.pos, p);
    // Cells are not visited in index order, so a tie must go to the lower index explicitly to
    // match scan().
    if (d < best || (d == best && bestIndex >= 0 && e.index < bestIndex)) {
      best = d;
      bestIndex = e.index;
    }
  }
}

int ClosestGrid::closest(Vec3 p) const {
  if (entries_.empty()) {
    return -1;
  }
  if (!finite(p)) {
    // Every distance is NaN or infinite: as the scan, nothing is chosen.
    return -1;
  }
  const double fx = std::clamp((double(p.x) - minX_) / cell_, -kFarCells, kFarCells);
  const double fz = std::clamp((double(p.z) - minZ_) / cell_, -kFarCells, kFarCells);
  const int64_t cx = int64_t(std::floor(fx)), cz = int64_t(std::floor(fz));
  // Rings nearer than the grid's rectangle hold no cells.
  const int64_t gapX = cx < 0 ? -cx : (cx >= nx_ ? cx - (nx_ - 1) : 0);
  const int64_t gapZ = cz < 0 ? -cz : (cz >= nz_ ? cz - (nz_ - 1) : 0);
  // Ring distance to the farthest grid cell; going this far covers the whole grid if no bound
  // stops the search.
  const int64_t reach = std::max({cx, nx_ - 1 - cx, cz, nz_ - 1 - cz});
  float best = std::numeric_limits<float>::infinity();
  int bestIndex = -1;
  // A ring is a square outline, so it meets the grid only once it spans the larger gap.
  for (int64_t r = std::max(gapX, gapZ); r <= reach; ++r) {
    const int64_t zLo = std::max<int64_t>(cz - r, 0), zHi = std::min<int64_t>(cz + r, nz_ - 1);
    for (int64_t z = zLo; z <= zHi; ++z) {
      // The ring's first and last rows are walked in full, the rows between only at their two
      // ends.
      if (z == cz - r || z == cz + r) {
        const int64_t xLo = std::max<int64_t>(cx - r, 0), xHi = std::min<int64_t>(cx + r, nx_ - 1);
        for (int64_t x = xLo; x <= xHi; ++x) {
          visitCell(x, z, p, best, bestIndex);
        }
      } else {
        if (cx - r >= 0 && cx - r < nx_) {
          visitCell(cx - r, z, p, best, bestIndex);
        }
        if (r > 0 && cx + r >= 0 && cx + r < nx_) {
          visitCell(cx + r, z, p, best, bestIndex);
        }
      }
    }
    if (bestIndex < 0) {
      continue;
    }
    // Every point not yet seen lies outside the box of rings 0..r.
    const double bx0 = minX_ + double(cx - r) * cell_, bx1 = minX_ + double(cx + r + 1) * cell_;
    const double bz0 = minZ_ + double(cz - r) * cell_, bz1 = minZ_ + double(cz + r + 1) * cell_;
    // Height is ignored, as it can only add distance. From the middle of a cell of size 20, ring 0
    // gives 10 and ring 1 gives 30.
    double bound = std::min({double(p.x) - bx0, bx1 - double(p.x), double(p.z) - bz0, bz1 - double(p.z)});
    bound -= 1e-9 * (1.0 + std::abs(double(p.x)) + std::abs(double(p.z)));  // cell-assignment rounding
    // A float squared distance is within a few ulps of the exact one; the margin covers it.
    if (bound > 0.0 && bound * bound > double(best) * (1.0 + 1e-5)) {
      break;
    }
  }
  return bestIndex;
}

}  // namespace bb
