#pragma once
// Small engine services: time, seedable random integers, haptics, the event trace.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <string_view>
#include <variant>

#include "platform/FixedStep.h"

namespace bb {

struct Time {
  static constexpr float kMaxFrameTime = 0.333f;  // unscaled clamp, so a stall never jumps the game
  double time = 0.0;                              // scaled game time since the program started
  double unscaledTime = 0.0;
  float deltaTime = 0.0f;  // scaled frame time of this frame
  float unscaledDeltaTime = 0.0f;
  float timeScale = 1.0f;
  double fixedAccumulator = 0.0;
  uint64_t frame = 0;
  uint64_t fixedSteps = 0;  // fixed steps taken since the program started: the world moves only at one
  bool inFixedStep = false;
  // Frame time as the game code sees it: the fixed step inside physics hooks.
  float dt() const { return inFixedStep ? kFixedStep : deltaTime; }
};

// Uniform integers from a half-open range, on a generator of our own (splitmix64) so that a seed
// gives the same draws on every machine and standard library.
class Random {
 public:
  explicit Random(uint64_t seed = 1) : state_(seed) {}
  void seed(uint64_t s) { state_ = s; }
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // lo up to but not including hi; lo when the range is empty.
  int range(int lo, int hi) {
    if (hi <= lo) {
      return lo;
    }
    const uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do {
      r = next();
    } while (r >= limit);
    return int(int64_t(lo) + int64_t(r % span));
  }
  float range(float lo, float hi) { return lo + float(double(next() >> 11) * 0x1.0p-53) * (hi - lo); }

 private:
  uint64_t state_;
};

// One named value of a trace line. Strings are viewed, not copied: a field lives only for the
// event() call it is written in.
struct TraceField {
  using Value = std::variant<bool, int64_t, double, std::string_view>;
  TraceField(std::string_view k, bool v) : key(k), value(v) {}
  TraceField(std::string_view k, int v) : key(k), value(int64_t(v)) {}
  TraceField(std::string_view k, int64_t v) : key(k), value(v) {}
  TraceField(std::string_view k, double v) : key(k), value(v) {}
  TraceField(std::string_view k, float v) : key(k), value(double(v)) {}
  TraceField(std::string_view k, std::string_view v) : key(k), value(v) {}
  TraceField(std::string_view k, const char* v) : key(k), value(std::string_view(v)) {}
  std::string_view key;
  Value value;
};

// JSON lines of game events; silent without a sink. A line holds t, frame and event, then the
// fields in the order of their names, so a line reads the same whatever order a caller wrote.
class Trace {
 public:
  void setSink(std::ostream* out) { out_ = out; }
  bool enabled() const { return out_ != nullptr; }
  void setClock(const Time* t) { time_ = t; }
  void event(std::string_view kind, std::initializer_list<TraceField> fields = {});

 private:
  std::ostream* out_ = nullptr;
  const Time* time_ = nullptr;
};

// The heavy haptic tap: counted and traced; a device (the windowed client's rumble) may listen.
class Haptics {
 public:
  explicit Haptics(Trace& trace) : trace_(trace) {}
  void heavyTap();
  int count() const { return count_; }
  std::function<void()> device;

 private:
  Trace& trace_;
  int count_ = 0;
};

}  // namespace bb
