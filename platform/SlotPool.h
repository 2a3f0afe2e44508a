#pragma once
// Records in reusable slots, addressed by Id<Tag>: the one free-list allocator of the scene, the
// physics world and system and the navigation world and system.
//
// A record type carries `uint32_t generation = 1` and `bool live = false`, so that loops over the
// pool read them in place. acquire() hands out the slot freed last (or a new one at the end);
// release() raises the slot's generation, skipping zero, so ids taken before read stale. A freed
// record stays where it is: acquire() keeps what it holds (buffers keep their capacity),
// acquireFresh() resets it to a new record.
#include <cstdint>
#include <vector>

#include "platform/Id.h"

namespace bb {

template <class T>
class SlotPool {
 public:
  uint32_t acquire() {
    uint32_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      slot = uint32_t(slots_.size());
      slots_.emplace_back();
    }
    slots_[slot].live = true;
    ++live_;
    return slot;
  }
  uint32_t acquireFresh() {
    const uint32_t slot = acquire();
    T& r = slots_[slot];
    const uint32_t g = r.generation;
    r = T{};
    r.generation = g;
    r.live = true;
    return slot;
  }
  void release(uint32_t slot) {
    T& r = slots_[slot];
    r.live = false;
    if (++r.generation == 0) {
      { r.generation = 1; }
    }
    free_.push_back(slot);
    --live_;
  }
  // Every record and every free slot gone; generations start over, so only a pool whose ids have
  // all been dropped may be cleared.
  void clear() {
    slots_.clear();
    free_.clear();
    live_ = 0;
  }

  // The live record an id names; nullptr for an empty, stale or out-of-range id.
  template <class Tag>
  T* get(Id<Tag> id) {
    if (!id || id.index >= slots_.size()) {
      { return nullptr; }
    }
    T& r = slots_[id.index];
    return r.live && r.generation == id.generation ? &r : nullptr;
  }
  template <class Tag>
  const T* get(Id<Tag> id) const {
    return const_cast<SlotPool*>(this)->get(id);
  }
  template <class Tag>
  Id<Tag> idOf(uint32_t slot) const {
    return {slot, slots_[slot].generation};
  }

  T& operator[](uint32_t slot) { return slots_[slot]; }
  const T& operator[](uint32_t slot) const { return slots_[slot]; }
  // Slots ever used, live or free.
  size_t size() const { return slots_.size(); }
  uint32_t liveCount() const { return live_; }
  T* data() { return slots_.data(); }
  const T* data() const { return slots_.data(); }
  auto begin() { return slots_.begin(); }
  auto end() { return slots_.end(); }
  auto begin() const { return slots_.begin(); }
  auto end() const { return slots_.end(); }

 private:
  std::vector<T> slots_;
  std::vector<uint32_t> free_;
  uint32_t live_ = 0;
};

}  // namespace bb
