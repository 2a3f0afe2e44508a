#pragma once
// Buffers refilled every frame: clear() then assign() or resize() reallocate to exactly the new
// count, so a count that grows a little each frame would allocate each frame. Reserving at least
// double keeps that to a few times in a run.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace bb {

template <class T>
void reserveGrowing(std::vector<T>& v, size_t n) {
  if (v.capacity() < n) {
    v.reserve(std::max(n, 2 * v.capacity()));
  }
}

}  // namespace bb
