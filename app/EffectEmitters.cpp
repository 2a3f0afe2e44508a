/*
 * Turns the effects shown in each frame into starts, moves and stops of particle emitters. show()
 * stamps an effect's entry with the current frame number, and endFrame() drops the entries without
 * that stamp before it advances the particles. Call show() for every visible effect first, then
 * endFrame() once.
 */
#include "app/EffectEmitters.h"

#include <string>

#include "content/Looks.h"
#include "platform/Effects.h"

namespace bb {

namespace {

render::EmitterSettings settingsFor(const ParticleEffect& p, bool calm, render::Diagnostics& diag) {
  const looks::EffectLook* look = looks::effectLook(p.kind);
  if (!look) {
    // An unknown kind still shows something where the game expects an effect.
    diag.report("effect-kind", "a particle effect of kind '" + p.kind + "' has no look; a " +
                                   std::string(looks::kFallbackEffect) + " is shown");
    look = looks::effectLook(looks::kFallbackEffect);
  }
  return looks::emitterFor(*look, p.color, calm);
}

}  // namespace

void EffectEmitters::show(const ParticleEffect& effect, Vec3 at) {
  // An effect not met before gets a new entry with playing false, so the first branch below starts
  // its emitter.
  Memory& mem = emitters_[effect.serial()];
  mem.seen = frame_;
  if (effect.isPlaying()) {
    if (!mem.playing) {
      // Colour and calm are read only here; a change reaches the effect at its next start.
      mem.id = particles_.play(settingsFor(effect, calm_, particles_.diagnostics()), at);
      mem.playing = true;
    } else {
      particles_.setPosition(mem.id, at);
    }
  } else if (mem.playing) {
    particles_.stop(mem.id);
    mem.playing = false;
  }
}

void EffectEmitters::endFrame(float dt) {
  for (auto it = emitters_.begin(); it != emitters_.end();) {
    if (it->second.seen != frame_) {
      if (it->second.playing) {
        particles_.stop(it->second.id);
      }
      it = emitters_.erase(it);
    } else {
      ++it;
    }
  }
  particles_.update(dt);
  // Makes every stamp old, so an entry survives the next endFrame() only if it is shown again.
  ++frame_;
}

void EffectEmitters::clear() {
  particles_.clear();
  emitters_.clear();
}

bool EffectEmitters::emitting(const ParticleEffect& effect) const {
  auto it = emitters_.find(effect.serial());
  return it != emitters_.end() && it->second.playing && particles_.isPlaying(it->second.id);
}

}  // namespace bb
