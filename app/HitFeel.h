#pragma once
// What makes a hit felt, on the drawing alone (the game plays exactly as headless): a board hit by
// a flyer squashes and springs back, a bounce and a landing in the ring kick up dust, a gate puffs
// where its clones appear, a character made BIG pops as it grows, and a landed uppercut (a death
// sphere appearing) shakes the view a little. The rule-driven effects stay as they are; these come
// on top. With reduced motion there is no shake and no squash, and the pop is gentle.
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "platform/Math.h"
#include "platform/render/Particles.h"
#include "platform/render/Types.h"

namespace bb {

class Engine;
class Entity;

class HitFeel {
 public:
  // Once per drawn frame, dt seconds after the last.
  void update(Engine& engine, float dt);
  // The extra scale of an entity's drawing about its own position (1: none).
  Vec3 scaleOf(const Entity& e) const;
  // The view's shake this frame, world units.
  Vec3 shake() const { return shake_; }
  const render::ParticleSystem& particles() const { return particles_; }
  void clear();

  // A fighter destroyed this frame where a death sphere just appeared: knocked out.
  bool knockedOut(const Entity& e) const;
  // Keeps what was drawn of a knocked-out fighter this frame, to draw it falling.
  void keepKnockedOut(const Entity& e, std::span<const render::Instance> drawn);
  // The knocked-out fighters as they fall, added to the frame.
  void drawKnockedOut(std::vector<render::Instance>& out) const;
  // True while a fighter that just landed a punch holds its pose.
  bool held(uint64_t serial) const { return holds_.count(serial) > 0; }

 private:
  struct Spring {
    float age = 0.0f;
    float strength = 1.0f;
    bool squash = true;  // a board's squash, else a pop that grows all ways
  };
  struct Fallen {
    std::vector<render::Instance> parts;  // as drawn in its last frame
    Vec3 pivot{0.0f};                     // at its feet
    Vec3 away{0.0f, 0.0f, 1.0f};          // from the puncher, level
    float age = 0.0f;
  };
  void puff(const char* kind, Vec3 at, Vec4 colour);

  std::unordered_map<uint64_t, Spring> springs_;  // by entity serial
  std::unordered_map<uint64_t, float> upSpeed_;   // flyers' vertical speed last frame
  std::unordered_set<uint64_t> flyers_, spheres_;
  std::vector<Vec3> freshSpheres_;             // where death spheres appeared this frame
  std::vector<Vec3> punchers_;                 // the fighters that landed them, by sphere
  std::unordered_map<uint64_t, float> holds_;  // puncher serial -> hold left, seconds
  std::vector<Fallen> fallen_;
  float sinceShake_ = 10.0f;
  bool primed_ = false;
  std::optional<uint64_t> cursor_;  // the effect events read so far
  float shakeAge_ = 10.0f;
  Vec3 shake_{0.0f};
  float clock_ = 0.0f;
  bool calm_ = false;
  render::ParticleSystem particles_{0xfee1};
};

}  // namespace bb
