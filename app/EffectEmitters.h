#pragma once
// The scene's particle effects as the client draws them: one emitter each in a particle system of
// the client's own, started with its kind's look from the content while the effect is seen playing
// on a shown entity, moved with that entity, stopped once the effect stops, is hidden or is gone.
#include <cstdint>
#include <unordered_map>

#include "platform/Math.h"
#include "platform/render/Particles.h"

namespace bb {

class ParticleEffect;

class EffectEmitters {
 public:
  // The effect, seen this frame on a shown entity whose draw position is `at`.
  void show(const ParticleEffect& effect, Vec3 at);
  // After every effect of the frame was shown: stops what was not seen, then advances by dt.
  void endFrame(float dt);
  // A new scene: nothing of the old one's effects carries over.
  void clear();
  // Reduced motion: effects started from now on play their calm look (fewer, slower, no sparks).
  void setCalm(bool calm) { calm_ = calm; }

  // True while the effect's emitter is emitting (it was seen playing on a shown entity).
  bool emitting(const ParticleEffect& effect) const;
  const render::ParticleSystem& particles() const { return particles_; }

 private:
  struct Memory {
    render::EmitterId id;
    bool playing = false;
    uint64_t seen = 0;
  };
  render::ParticleSystem particles_{0xb0b5};
  std::unordered_map<uint64_t, Memory> emitters_;  // by component serial
  uint64_t frame_ = 1;
  bool calm_ = false;
};

}  // namespace bb
