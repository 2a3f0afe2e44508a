/*
 * Counts landed hits and derives the remaining health from that count.
 */
#include "ring/BossHealth.h"

#include <algorithm>

namespace bb {

bool BossHealth::takeHit() {
  if (taken_ < INT32_MAX) {
    ++taken_;
  }
  return left() > 0;
}

// With hits at 5 and 7 taken, -2 becomes 0.
int BossHealth::left() const { return std::max(0, std::max(1, hits) - taken_); }

float BossHealth::fraction() const { return float(left()) / float(std::max(1, hits)); }

}  // namespace bb
