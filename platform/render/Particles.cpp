// Particles live in one flat array; a dead one is swapped with the last, so update is one pass
// with no allocation once the array has grown. Emission carries the fraction of a particle owed
// from frame to frame so that `rate` holds at any frame rate.
#include "platform/render/Particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bb::render {
namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

bool finite(float v) { return std::isfinite(v); }
bool finite(Vec3 v) { return finite(v.x) && finite(v.y) && finite(v.z); }

// Unit vectors a, b with (a, b, axis) orthonormal.
void basis(Vec3 axis, Vec3& a, Vec3& b) {
  // The helper must not be near parallel to the axis, or the cross product shrinks to zero and
  // cannot be normalised. For an axis of +y, x is used, giving a = +z and b = +x.
  const Vec3 helper = std::abs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  a = glm::normalize(glm::cross(helper, axis));
  b = glm::cross(axis, a);
}

}  // namespace

Vec4 Particle::color() const { return glm::mix(startColor, endColor, std::clamp(t(), 0.0f, 1.0f)); }
float Particle::size() const { return glm::mix(startSize, endSize, std::clamp(t(), 0.0f, 1.0f)); }

// Xorshift never leaves a state of zero, so a zero seed is replaced by 1.
ParticleSystem::ParticleSystem(std::uint64_t seed) : rng_(seed ? seed : 1) {}

float ParticleSystem::random01() {
  // xorshift64*: cheap, and deterministic per seed so effects replay identically.
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  // The top 24 bits fit a float exactly, so the result lies in [0, 1) and never rounds up to 1.
  return static_cast<float>((rng_ * 0x2545F4914F6CDD1DULL) >> 40) / static_cast<float>(1u << 24);
}

Vec3 ParticleSystem::randomInSphere() {
  // Draws points in the cube until one falls inside the unit ball, which keeps the density even.
  // About half are accepted, so the number of random values consumed varies.
  for (;;) {
    const Vec3 v(2 * random01() - 1, 2 * random01() - 1, 2 * random01() - 1);
    if (glm::dot(v, v) <= 1.0f) {
      return v;
    }
  }
}

EmitterId ParticleSystem::play(const EmitterSettings& settings, Vec3 position) {
  EmitterSettings s = settings;
  // Reports a bad value and replaces it in the local copy; the caller's settings stay as they
  // were.
  auto fix = [this](bool bad, const char* key, const char* message, auto& value, auto safe) {
    if (bad) {
      diag_.report(key, message);
      value = safe;
    }
  };
  fix(!finite(s.rate) || s.rate < 0, "rate", "particle rate is negative or not a number; 0 is used", s.rate, 0.0f);
  fix(s.burst < 0, "burst", "particle burst is negative; 0 is used", s.burst, 0);
  fix(!finite(s.life) || s.life <= 0, "life", "particle life is not positive; 1 s is used", s.life, 1.0f);
  fix(!finite(s.speed), "speed", "particle speed is not a number; 0 is used", s.speed, 0.0f);
  fix(!finite(s.gravity), "gravity", "particle gravity is not finite; none is used", s.gravity, Vec3(0.0f));
  fix(s.maxParticles <= 0, "max", "particle cap is not positive; 256 is used", s.maxParticles, 256);
  fix(!finite(s.direction) || glm::length(s.direction) < 1e-6f, "direction",
      "particle direction is zero or not finite; up is used", s.direction, Vec3(0, 1, 0));
  fix(!finite(position), "position", "particle emitter position is not finite; the origin is used", position,
      Vec3(0.0f));
  s.direction = glm::normalize(s.direction);
  // With jitter held to 0..1 and random01 below 1, the factor 1 - jitter * random stays above
  // zero, so no particle gets a negative life.
  s.lifeJitter = std::clamp(finite(s.lifeJitter) ? s.lifeJitter : 0.0f, 0.0f, 1.0f);
  s.speedJitter = std::clamp(finite(s.speedJitter) ? s.speedJitter : 0.0f, 0.0f, 1.0f);
  // emit takes a remainder by arms, so it must be at least 1.
  s.arms = std::max(s.arms, 1);

  std::uint32_t slot = 0;
  while (slot < emitters_.size() && emitters_[slot].used) {
    ++slot;
  }
  if (slot == emitters_.size()) {
    emitters_.emplace_back();
  }
  Emitter& e = emitters_[slot];
  // The generation outlives the reset of the slot. An id handed out with generation 4 stops
  // matching in find once the slot is played again as 5.
  const std::uint32_t generation = e.generation + 1;
  e = Emitter{};
  e.settings = std::move(s);
  e.position = position;
  e.generation = generation;
  e.used = e.playing = true;
  e.burstDue = e.settings.burst > 0;
  // Indices are stored one higher than the slot, which leaves 0 to mean no emitter.
  return EmitterId{slot + 1, generation};
}

ParticleSystem::Emitter* ParticleSystem::find(EmitterId id) {
  if (id.index == 0 || id.index > emitters_.size()) {
    return nullptr;
  }
  Emitter& e = emitters_[id.index - 1];
  return e.used && e.generation == id.generation ? &e : nullptr;
}
const ParticleSystem::Emitter* ParticleSystem::find(EmitterId id) const {
  return const_cast<ParticleSystem*>(this)->find(id);
}

// Ends emission only. Particles already out live on, and the id stays alive until update sees the
// last one die.
void ParticleSystem::stop(EmitterId id) {
  if (Emitter* e = find(id)) {
    e->playing = false;
  }
}
void ParticleSystem::setPosition(EmitterId id, Vec3 position) {
  Emitter* e = find(id);
  if (e && finite(position)) {
    e->position = position;
  }
}
bool ParticleSystem::isPlaying(EmitterId id) const {
  const Emitter* e = find(id);
  return e && e->playing;
}
bool ParticleSystem::isAlive(EmitterId id) const { return find(id) != nullptr; }

// Slots are released but not erased, so their generations keep counting and ids from before the
// clear cannot match a later emitter.
void ParticleSystem::clear() {
  for (Emitter& e : emitters_) {
    e.used = e.playing = false;
  }
  particles_.clear();
  owner_.clear();
}

void ParticleSystem::emit(std::uint32_t slot, int count) {
  Emitter& e = emitters_[slot];
  const EmitterSettings& s = e.settings;
  // Whatever exceeds the cap is dropped, not postponed: with a cap of 256 and 250 live, a request
  // for 20 emits 6.
  count = std::min(count, s.maxParticles - e.live);
  if (count <= 0) {
    return;
  }
  Vec3 ax, bx;
  basis(s.direction, ax, bx);
  const float cosSpread = std::cos(glm::radians(std::clamp(s.spreadDegrees, 0.0f, 180.0f)));
  Vec4 burstColor = s.startColor;
  Vec3 origin = e.position;
  if (s.colorPerBurst) {
    if (!s.palette.empty()) {
      burstColor = s.palette[static_cast<std::size_t>(random01() * s.palette.size()) % s.palette.size()];
    }
    origin += randomInSphere() * s.spawnRadius;
  }
  for (int i = 0; i < count; ++i) {
    // The cone's axis: `direction`, or with swirl a direction turning in the plane across it.
    Vec3 axis = s.direction;
    if (s.swirl != 0.0f) {
      // The emitted count runs on across calls, so particles take the arms in turn: with 3 arms
      // the offsets go 0, 1/3, 2/3, 0 of a turn. Swirl itself is in turns per second.
      const float arm = static_cast<float>(e.emitted % static_cast<std::uint32_t>(s.arms)) / static_cast<float>(s.arms);
      const float a = kTau * (s.swirl * e.time + arm);
      axis = std::cos(a) * ax + std::sin(a) * bx;
    }
    Vec3 u, v;
    basis(axis, u, v);
    // Picking the cosine evenly, not the angle, spreads directions evenly over the cone's cap. At
    // 90 degrees cosSpread is 0, so a random value of 0.25 gives c = 0.75.
    const float c = 1.0f - random01() * (1.0f - cosSpread);
    const float sn = std::sqrt(std::max(0.0f, 1.0f - c * c));
    const float phi = kTau * random01();
    const Vec3 dir = c * axis + sn * (std::cos(phi) * u + std::sin(phi) * v);

    Particle p{};
    p.position = s.colorPerBurst ? origin : e.position + randomInSphere() * s.spawnRadius;
    p.velocity = dir * s.speed * (1.0f - s.speedJitter * random01());
    p.gravity = s.gravity;
    p.drag = std::max(0.0f, s.drag);
    p.life = s.life * (1.0f - s.lifeJitter * random01());
    p.age = 0.0f;
    p.startSize = s.startSize;
    p.endSize = s.endSize;
    p.startColor = s.startColor;
    p.endColor = s.endColor;
    if (!s.palette.empty()) {
      const Vec4 pick = s.colorPerBurst
                            ? burstColor
                            : s.palette[static_cast<std::size_t>(random01() * s.palette.size()) % s.palette.size()];
      // The palette sets the hue; the end colour's alpha still fades it out.
      p.startColor = pick;
      p.endColor = Vec4(Vec3(pick), s.endColor.a);
    }
    p.rotation = kTau * random01();
    // Half spin each way, at 0.5 to 1.5 times the set rate.
    p.spin = s.spin * (random01() < 0.5f ? -1.0f : 1.0f) * (0.5f + random01());
    p.shape = s.shape;
    p.additive = s.additive;
    particles_.push_back(p);
    // owner_ runs parallel to particles_ and must be changed with it, index for index; live counts
    // the entries naming this slot.
    owner_.push_back(slot);
    ++e.live;
    ++e.emitted;
  }
}

void ParticleSystem::update(float dt) {
  if (!finite(dt) || dt < 0.0f) {
    dt = 0.0f;
  }
  // Age and move what is out, so a particle born this frame starts exactly at its emitter.
  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.life) {
      // The owner's count must drop before owner_[i] is overwritten. The index then stays put,
      // because the particle moved in from the end has not been aged yet.
      --emitters_[owner_[i]].live;
      particles_[i] = particles_.back();
      owner_[i] = owner_.back();
      particles_.pop_back();
      owner_.pop_back();
      continue;
    }
    p.velocity += p.gravity * dt;
    // The floor at 0 lets strong drag stop a particle but not reverse it: drag 5 over 0.3 s would
    // otherwise give a factor of -0.5.
    p.velocity *= std::max(0.0f, 1.0f - p.drag * dt);
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    ++i;
  }
  for (std::uint32_t slot = 0; slot < emitters_.size(); ++slot) {
    Emitter& e = emitters_[slot];
    if (!e.used) {
      continue;
    }
    if (e.playing) {
      const EmitterSettings& s = e.settings;
      if (e.burstDue) {
        e.burstDue = false;
        emit(slot, s.burst);
      }
      e.time += dt;
      e.owed += s.rate * dt;
      // Only whole particles are emitted and the fraction waits. At rate 100 and 0.016 s, 1.6 owed
      // emits 1 and keeps 0.6; the next frame has 2.2 and emits 2.
      const int n = static_cast<int>(e.owed);
      e.owed -= static_cast<float>(n);
      emit(slot, n);
      if (s.burstInterval > 0.0f && s.burst > 0) {
        e.sinceBurst += dt;
        // A long frame catches up on each burst it spans: an interval of 0.1 s and a step of 0.25
        // s from zero give two bursts, with about 0.05 s carried over.
        while (e.sinceBurst >= s.burstInterval) {
          e.sinceBurst -= s.burstInterval;
          emit(slot, s.burst);
        }
      }
      // A duration of zero or less plays until stop is called.
      if (s.duration > 0.0f && e.time >= s.duration) {
        e.playing = false;
      }
    }
    // The slot is held until its last particle is gone, since owner_ still refers to it; reusing
    // it sooner would charge old deaths to a new emitter's count.
    if (!e.playing && e.live == 0) {
      e.used = false;
    }
  }
}

}  // namespace bb::render
