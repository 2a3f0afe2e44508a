#pragma once
// What the boards, gates and fighters did to a crowd, as typed events: the drawing and the sound take
// them from here instead of guessing an effect from a scale, a speed or a count. The log keeps the
// last kKept events of the run, each numbered; a reader keeps the number it has read up to, so it
// sees every event once however seldom it looks (a reader that falls more than kKept behind skips the
// oldest). Nothing in the game reads it back, so it changes nothing that is played or traced.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace bb {

enum class Effect : uint8_t {
  None,          // a plain board: a push and nothing else
  Doubled,       // a 2x gate's clones joined the flight (added)
  Multiplied,    // a multiplier gate made the flight `factor` times itself (added)
  Enlarged,      // a board made the launched character big
  Powered,       // a board lit fire in the crowd's hands
  Shielded,      // a board shielded the crowd (added: characters shielded)
  ShieldBroken,  // a shield took a landed uppercut in place of its fighter
  KnockedOff,    // an obstacle knocked a flight off its course
};

struct EffectEvent {
  Effect effect = Effect::None;
  bool player = true;  // the player's side, else the enemy's
  std::string kind;    // tag of the board kind that did it ("2x", "Big", ...), for its look and sound
  Vec3 at{0.0f};       // where it happened
  int added = 0;       // characters gained (or shielded)
  int count = 0;       // the crowd's size after it
  int factor = 0;      // Multiplied: the gate's factor
};

class EffectLog {
 public:
  static constexpr size_t kKept = 256;
  void add(EffectEvent e) {
    events_.push_back(std::move(e));
    if (events_.size() > kKept) {
      events_.pop_front();
    }
    ++next_;
  }
  // Events numbered from `cursor` on, oldest first; `cursor` then points past the newest.
  std::vector<EffectEvent> since(uint64_t& cursor) const {
    const uint64_t first = next_ - events_.size();
    std::vector<EffectEvent> out;
    for (uint64_t n = std::max(cursor, first); n < next_; ++n) {
      out.push_back(events_[size_t(n - first)]);
    }
    cursor = next_;
    return out;
  }
  // The number the next event will get: a reader that starts now reads from here.
  uint64_t end() const { return next_; }

 private:
  std::deque<EffectEvent> events_;
  uint64_t next_ = 0;
};

}  // namespace bb
