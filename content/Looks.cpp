/*
 * Maps names, indices and colours to visual settings: panel art, particle effects, character tags,
 * reward looks and colour-safe replacements. A particle effect takes two steps: effectLook() finds
 * the row, then emitterFor() copies its settings and adapts the copy to calm mode and a colour. No
 * lookup changes a table, so calls can come in any order. They differ on a miss: tags and effects
 * give nullptr, panel art and rewards a default value, and a colour comes back as it was.
 */
#include "content/Looks.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "content/MetaTuning.h"

namespace bb::looks {

namespace {

using render::EmitterSettings;
using render::ParticleShape;

struct NamedArt {
  std::string_view name;
  PanelArt art;
};
// panelArt() searches from the top, so if a name were listed twice the first row would win. The
// row with the empty name answers only an empty name; it is not the fallback for unknown ones.
constexpr NamedArt kPanelArt[] = {
    {"", {PanelArt::Kind::Plain, false, render::Icon::Gear}},
    {"gear", {PanelArt::Kind::Icon, true, render::Icon::Gear}},
    {"speaker", {PanelArt::Kind::Icon, true, render::Icon::SpeakerOn}},
    {"speaker-muted", {PanelArt::Kind::Icon, true, render::Icon::SpeakerOff}},
    {"vibration", {PanelArt::Kind::Icon, true, render::Icon::VibrationOn}},
    {"vibration-off", {PanelArt::Kind::Icon, true, render::Icon::VibrationOff}},
    {"star", {PanelArt::Kind::Icon, true, render::Icon::Star}},
    {"lock", {PanelArt::Kind::Icon, true, render::Icon::Lock}},
    {"hand", {PanelArt::Kind::DragHint, true, render::Icon::Hand}},  // on a panel, the drag hint
    {"hand-tap", {PanelArt::Kind::TapHint, false, render::Icon::Gear}},
    {"sky", {PanelArt::Kind::Sky, false, render::Icon::Gear}},
};

// Built on the first call and kept for the rest of the run, so pointers into it stay valid. Each
// row holds the kind, the emitter's settings and the tint rules that emitterFor() applies. The row
// count is part of the type: an extra row does not compile until it is raised, and a count set too
// high leaves rows with no kind at the end. Designated initializers must follow the order in which
// EmitterSettings declares its fields, and a field left out keeps its default.
const std::array<EffectLook, 7>& table() {
  static const std::array<EffectLook, 7> kLooks = {{
      // Flames rise; blended rather than added: added light turns white over the bright canvas and sky.
      {"fire",
       EmitterSettings{.rate = 70,
                       .life = 0.5f,
                       .lifeJitter = 0.4f,
                       .speed = 0.9f,
                       .speedJitter = 0.5f,
                       .spreadDegrees = 20,
                       .spawnRadius = 0.06f,
                       .gravity = Vec3(0, 2.0f, 0),
                       .drag = 1.5f,
                       .startSize = 0.3f,
                       .endSize = 0.06f,
                       .startColor = Vec4(1.0f, 0.78f, 0.15f, 1.0f),
                       .endColor = Vec4(1.0f, 0.15f, 0.02f, 0.0f),
                       .maxParticles = 64},
       {}},
      // Not additive: light added to a bright sky would wash out.
      {"fireworks",
       EmitterSettings{.rate = 0,
                       .burst = 70,
                       .burstInterval = 0.7f,
                       .life = 1.4f,
                       .lifeJitter = 0.3f,
                       .speed = 6.0f,
                       .speedJitter = 0.25f,
                       .spreadDegrees = 180,
                       .spawnRadius = 3.0f,
                       .gravity = Vec3(0, -2.5f, 0),
                       .drag = 1.2f,
                       .startSize = 0.6f,
                       .endSize = 0.1f,
                       .endColor = Vec4(1, 1, 1, 0),
                       .palette = {{1.0f, 0.3f, 0.35f, 1},
                                   {0.3f, 0.8f, 1.0f, 1},
                                   {1.0f, 0.85f, 0.2f, 1},
                                   {0.5f, 1.0f, 0.4f, 1},
                                   {1.0f, 0.45f, 1.0f, 1}},
                       .colorPerBurst = true,
                       .shape = ParticleShape::Spark,
                       .maxParticles = 600},
       {}},
      {"pinwheel",
       EmitterSettings{
           .rate = 90,
           .life = 0.9f,
           .speed = 4.0f,
           .direction = Vec3(0, 0, 1),
           .spreadDegrees = 6,
           .swirl = 0.8f,
           .arms = 4,
           .gravity = Vec3(0.0f),
           .drag = 0.6f,
           .startSize = 0.3f,
           .endSize = 0.08f,
           .endColor = Vec4(1, 1, 1, 0),
           .palette = {{1.0f, 0.85f, 0.2f, 1}, {1.0f, 0.35f, 0.2f, 1}, {0.3f, 0.85f, 1.0f, 1}, {0.6f, 1.0f, 0.3f, 1}},
           .shape = ParticleShape::Spark,
           .maxParticles = 200},
       {}},
      // Paper flutters down slowly.
      {"confetti",
       EmitterSettings{.rate = 120,
                       .burst = 150,
                       .duration = 3.0f,
                       .life = 3.5f,
                       .lifeJitter = 0.3f,
                       .speed = 7.0f,
                       .speedJitter = 0.5f,
                       .spreadDegrees = 40,
                       .spawnRadius = 1.5f,
                       .gravity = Vec3(0, -4.0f, 0),
                       .drag = 1.8f,
                       .startSize = 0.22f,
                       .endSize = 0.2f,
                       .endColor = Vec4(1, 1, 1, 0.0f),
                       .palette = {{0.95f, 0.2f, 0.3f, 1},
                                   {0.2f, 0.6f, 1.0f, 1},
                                   {1.0f, 0.85f, 0.15f, 1},
                                   {0.3f, 0.9f, 0.4f, 1},
                                   {0.85f, 0.35f, 1.0f, 1},
                                   {1.0f, 0.55f, 0.1f, 1}},
                       .spin = 6.0f,
                       .shape = ParticleShape::Square,
                       .maxParticles = 800},
       {}},
      // A fighter gone: a puff of its own colour.
      {"puff",
       EmitterSettings{.rate = 0,
                       .burst = 18,
                       .duration = 0.01f,
                       .life = 0.6f,
                       .lifeJitter = 0.3f,
                       .speed = 2.5f,
                       .speedJitter = 0.6f,
                       .spreadDegrees = 180,
                       .spawnRadius = 0.2f,
                       .gravity = Vec3(0, 1.0f, 0),
                       .drag = 4.0f,
                       .startSize = 0.35f,
                       .endSize = 0.8f,
                       .startColor = Vec4(1, 1, 1, 0.9f),
                       .endColor = Vec4(1, 1, 1, 0),
                       .maxParticles = 32},
       {.start = true, .startWhite = 0.6f, .startAlpha = 0.9f}},
      // A bounce or a landing: a low ring of dust thrown out along the ground.
      {"dust",
       EmitterSettings{.rate = 0,
                       .burst = 14,
                       .duration = 0.01f,
                       .life = 0.5f,
                       .lifeJitter = 0.4f,
                       .speed = 3.5f,
                       .speedJitter = 0.5f,
                       .direction = Vec3(0, 1, 0),
                       .spreadDegrees = 80,
                       .spawnRadius = 0.3f,
                       .gravity = Vec3(0, -2.0f, 0),
                       .drag = 5.0f,
                       .startSize = 0.3f,
                       .endSize = 0.7f,
                       .startColor = Vec4(0.93f, 0.88f, 0.78f, 0.8f),
                       .endColor = Vec4(0.93f, 0.88f, 0.78f, 0.0f),
                       .maxParticles = 28},
       {.start = true, .startWhite = 0.2f, .startAlpha = 0.8f}},
      // A faller into the sea: water of the faller's colour.
      {"splash",
       EmitterSettings{.rate = 0,
                       .burst = 40,
                       .duration = 0.01f,
                       .life = 0.9f,
                       .lifeJitter = 0.3f,
                       .speed = 5.0f,
                       .speedJitter = 0.5f,
                       .spreadDegrees = 30,
                       .spawnRadius = 0.3f,
                       .gravity = Vec3(0, -9.81f, 0),
                       .startSize = 0.2f,
                       .endSize = 0.1f,
                       .startColor = Vec4(0.55f, 0.85f, 1.0f, 0.95f),
                       .endColor = Vec4(0.8f, 0.95f, 1.0f, 0.0f),
                       .shape = ParticleShape::Disc,
                       .maxParticles = 64},
       {.start = true, .end = true, .startWhite = 0.25f, .startAlpha = 0.95f, .endWhite = 0.6f, .endAlpha = 0.0f}},
  }};
  return kLooks;
}

}  // namespace

// The result points into kCharacterTags and is nullptr for an unknown tag, so callers must check
// it. The match is exact, including case.
const CharacterTag* characterTag(std::string_view tag) {
  for (const CharacterTag& t : kCharacterTags) {
    if (t.tag == tag) {
      return &t;
    }
  }
  return nullptr;
}

PanelArt panelArt(std::string_view name) {
  for (const NamedArt& a : kPanelArt) {
    if (a.name == name) {
      return a.art;
    }
  }
  return {};
}

std::span<const EffectLook> effectLooks() { return table(); }

// Finds the row that emitterFor() takes. An unknown kind gives nullptr, which must not be
// dereferenced to make that call.
const EffectLook* effectLook(std::string_view kind) {
  for (const EffectLook& l : table()) {
    if (l.kind == kind) {
      return &l;
    }
  }
  return nullptr;
}

// Works on a copy, so the shared table row keeps its full settings for the next caller. The calm
// changes touch motion, amounts and shape but no colours, so the tint below works the same in both
// modes.
render::EmitterSettings emitterFor(const EffectLook& look, Vec4 colour, bool calm) {
  render::EmitterSettings s = look.settings;
  if (calm) {
    s.rate *= kCalmParticleShare;
    // A burst keeps a few particles, so a pop still shows where something happened.
    s.burst = s.burst > 0 ? std::max(3, int(std::lround(float(s.burst) * kCalmParticleShare))) : 0;
    // The interval is only ever lengthened. One of 0 stays 0, so a look without an interval does
    // not gain one here.
    if (s.burstInterval > 0.0f) {
      s.burstInterval = std::max(s.burstInterval, kCalmBurstSeconds);
    }
    // Speed is multiplied and life divided by the same share, which must therefore not be 0. If it
    // were 0.5, fireworks would start at 3 instead of 6 and live 2.8 s instead of 1.4, and speed
    // times life would stay 8.4. The number alive at a steady rate is about rate times life, so it
    // changes by kCalmParticleShare / kCalmSpeedShare, while maxParticles stays as it is.
    s.speed *= kCalmSpeedShare;
    s.swirl *= kCalmSpeedShare;
    s.spin *= kCalmSpinShare;
    s.gravity *= kCalmSpeedShare;  // slower all the way: paper drifts, sparks fall gently
    s.life /= kCalmSpeedShare;     // living longer, a slower particle still gets as far out
    // Affects fireworks and pinwheel, the rows drawn as sparks; confetti keeps its squares and
    // splash its discs.
    if (s.shape == ParticleShape::Spark) {
      s.shape = ParticleShape::Soft;
    }
  }
  // Drops the caller's alpha: a tinted end takes its alpha from the look, so a see-through colour
  // does not thin the effect.
  const Vec3 c(colour);
  // Replaces the row's own start colour with the caller's, mixed towards white. For puff, pure red
  // (1, 0, 0) with startWhite 0.6 becomes (1, 0.6, 0.6) at alpha 0.9.
  if (look.tint.start) {
    s.startColor = Vec4(glm::mix(c, Vec3(1.0f), look.tint.startWhite), look.tint.startAlpha);
  }
  // Independent of the start: splash tints both ends, while puff and dust set only the start in
  // their tint.
  if (look.tint.end) {
    s.endColor = Vec4(glm::mix(c, Vec3(1.0f), look.tint.endWhite), look.tint.endAlpha);
  }
  return s;
}

// The comparison is exact on red, green and blue, so it finds colours passed on unchanged from the
// swap list's constants; one that has been mixed or lit first falls through. The caller's alpha is
// kept. The search stops at the first match and does not look up the result again, so two entries
// could exchange a pair of colours without undoing each other.
Vec4 shownColour(Vec4 c, bool colourSafe) {
  if (!colourSafe) {
    return c;
  }
  for (const ColourSwap& s : kColourSafeSwaps) {
    if (Vec3(c) == Vec3(s.from)) {
      return Vec4(Vec3(s.to), c.a);
    }
  }
  return c;
}

// The sign is tested before the cast, since a negative index would turn into a huge size_t. An
// index out of range gets kNone, which is static so that the returned reference outlives the call.
const tuning::RewardLook& rewardLook(int index) {
  static const tuning::RewardLook kNone{};
  return index >= 0 && index < tuning::kRewardCount ? tuning::kRewardLooks[size_t(index)] : kNone;
}

}  // namespace bb::looks
