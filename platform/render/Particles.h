#pragma once
// A small CPU particle system drawn as camera-facing billboards in one instanced draw.
//
// An emitter sits at a world point and, while playing, emits `rate` particles per second plus
// `burst` particles at once on play (and again every `burstInterval` seconds when that is set).
// Each particle starts at the emitter with a speed in a cone around `direction`, then moves under
// `gravity` and `drag` until its life runs out, its colour and size blending from start to end.
// `stop` ends emission; particles already out live on and the emitter is freed when the last
// dies. Emitters are value handles: a stale handle (its emitter freed) is ignored.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/render/Diagnostics.h"
#include "platform/render/Types.h"

namespace bb::render {

enum class ParticleShape : std::uint8_t { Soft, Disc, Square, Spark };

struct EmitterSettings {
  float rate = 20.0f;          // particles per second while playing
  int burst = 0;               // particles emitted at once when played
  float burstInterval = 0.0f;  // > 0: repeat the burst at this period while playing
  float duration = 0.0f;       // > 0: stop by itself after this many seconds
  float life = 1.0f;           // seconds
  float lifeJitter = 0.0f;     // 0..1, each life is scaled by 1 - jitter * random
  float speed = 2.0f;          // metres per second at birth
  float speedJitter = 0.0f;    // 0..1
  Vec3 direction{0, 1, 0};
  float spreadDegrees = 25.0f;  // half angle of the emission cone; 180 emits in every direction
  float swirl = 0.0f;           // turns per second: emit perpendicular to `direction`, turning about it (a pinwheel)
  int arms = 1;                 // with swirl: emission directions spread evenly around the turn
  float spawnRadius = 0.0f;     // birth points fill a sphere of this radius around the emitter
  Vec3 gravity{0, -9.81f, 0};
  float drag = 0.0f;  // per second, fraction of velocity lost
  float startSize = 0.25f, endSize = 0.0f;
  Vec4 startColor{1.0f}, endColor{1.0f, 1.0f, 1.0f, 0.0f};
  std::vector<Vec4> palette{};  // when set, each particle (or each burst) picks its colour here
  bool colorPerBurst = false;   // fireworks: one palette colour and one birth point per burst
  float spin = 0.0f;            // radians per second, random sign
  ParticleShape shape = ParticleShape::Soft;
  bool additive = false;   // glows add light instead of covering what is behind
  int maxParticles = 512;  // this emitter's cap
};

struct Particle {
  Vec3 position, velocity, gravity;
  Vec4 startColor, endColor;
  float age, life, startSize, endSize, rotation, spin, drag;
  ParticleShape shape;
  bool additive;

  float t() const { return life > 0.0f ? age / life : 1.0f; }
  Vec4 color() const;
  float size() const;
};

struct EmitterId {
  std::uint32_t index = 0;  // slot + 1; 0 is no emitter
  std::uint32_t generation = 0;
  explicit operator bool() const { return index != 0; }
  friend bool operator==(EmitterId, EmitterId) = default;
};

class ParticleSystem {
 public:
  explicit ParticleSystem(std::uint64_t seed = 0x5eed);

  // Starts an emitter. Settings out of range are reported and replaced by safe values.
  EmitterId play(const EmitterSettings& settings, Vec3 position);
  void stop(EmitterId id);
  void setPosition(EmitterId id, Vec3 position);
  // True while the emitter is emitting.
  bool isPlaying(EmitterId id) const;
  // True while the emitter is emitting or has particles alive.
  bool isAlive(EmitterId id) const;
  // Stops every emitter and drops every particle (a scene reload).
  void clear();

  // Advances by dt seconds (negative or non-finite dt counts as 0).
  void update(float dt);

  std::span<const Particle> particles() const { return particles_; }
  Diagnostics& diagnostics() { return diag_; }
  const Diagnostics& diagnostics() const { return diag_; }

 private:
  struct Emitter {
    EmitterSettings settings;
    Vec3 position{0.0f};
    std::uint32_t generation = 0;
    bool used = false, playing = false;
    float time = 0.0f, owed = 0.0f, sinceBurst = 0.0f;
    int live = 0;
    std::uint32_t emitted = 0;  // turns the pinwheel's arms
    bool burstDue = false;
  };
  Emitter* find(EmitterId id);
  const Emitter* find(EmitterId id) const;
  void emit(std::uint32_t slot, int count);
  float random01();
  Vec3 randomInSphere();

  std::vector<Emitter> emitters_;
  std::vector<Particle> particles_;
  std::vector<std::uint32_t> owner_;  // emitter slot of each particle
  std::uint64_t rng_;
  Diagnostics diag_;
};

}  // namespace bb::render
