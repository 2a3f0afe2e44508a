#pragma once
// What the windowed client's drawing reads of the content: the characters' tags, the names of the
// humanoid clips it poses (content/Skeleton.h names the bones), the entity that gets water at its
// top, what each panel's icon name draws, the labels over the crowds, and the look of every particle
// effect kind.
// Linked into the windowed client only (it speaks the renderer's types).
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "content/CharacterTuning.h"
#include "content/CourseTuning.h"
#include "content/MetaTuning.h"
#include "content/Tuning.h"
#include "platform/Catalogue.h"
#include "platform/Math.h"
#include "platform/render/Particles.h"
#include "platform/render/Ui.h"

namespace bb::looks {

// A character's tag: its side, and whether it leads a crowd (the launch character on its pad or in
// flight) or rides and fights.
struct CharacterTag {
  std::string_view tag;
  bool player = true;  // the player's side, else the enemy's
  bool leader = false;
  bool flying = false;  // a leader past the first trampoline
};
inline constexpr CharacterTag kCharacterTags[] = {
    {"Player", true, true, false}, {"Player2", true, true, true}, {"PlayerFighter", true, false, false},
    {"Enemy", false, true, false}, {"Enemy2", false, true, true}, {"EnemyFighter", false, false, false},
};
// The tag's entry; nullptr for anything that is not a character.
const CharacterTag* characterTag(std::string_view tag);
// Every character casts a blob shadow.
inline bool castsShadow(std::string_view tag) { return characterTag(tag) != nullptr; }
// The characters' animator parameter that a power-up raises.
inline constexpr std::string_view kSpeedParameter = "Speed";

// The animator's clips that the drawing poses as a humanoid, in the order of the drawing's poses.
inline constexpr std::string_view kHumanoidClips[] = {"Idle", "Walk", "Jump", "Dance", "UpperCut"};

// The fall-out zone under the level: without a look of its own it is drawn as water at its top.
inline constexpr std::string_view kSeaZone = "FallOutZone";
inline constexpr Vec4 kSeaColour{0.16f, 0.52f, 0.86f, 1.0f};
// How far a level's sky moves the top of the sky's gradient, of how far it moves the horizon.
inline constexpr float kSkyZenithShift = 0.8f;

// The labels over the crowds: each crowd's count on a badge of its side's colour, and a shout where
// a crowd meets a board's effect.
inline constexpr Vec4 kPlayerBadge = tuning::kBlue;
inline constexpr Vec4 kEnemyBadge = tuning::kRed;
// The shouts where an effect happens are the board kinds' (content/BoardKinds.h); under a gate's,
// how many it added.
inline constexpr std::string_view kAddedPrefix = "+";
inline constexpr std::string_view kBossMeterLabel = N_("BOSS");
// A shielded character's bubble: around its capsule, faint enough to see the character through it.
inline constexpr Vec3 kShieldBubble{1.2f, 2.1f, 1.2f};
inline constexpr float kShieldBubbleAlpha = 0.32f;

// The colour-blind palette: each side colour of the standard one and what it becomes (the sides'
// blue and orange, which hold apart under deuteranopia, protanopia and tritanopia).
struct ColourSwap {
  Vec4 from, to;
};
inline constexpr ColourSwap kColourSafeSwaps[] = {
    {tuning::kBlue, tuning::kSafeBlue},
    {tuning::kRed, tuning::kSafeOrange},
    {tuning::kPlayerLimb, Vec4(0.3f, 0.62f, 0.95f, 1.0f)},
    {tuning::kEnemyLimb, Vec4(0.96f, 0.56f, 0.16f, 1.0f)},
    {tuning::kBoardPlain, tuning::kSafeBlue},
    {tuning::kBoardPlainEnemy, tuning::kSafeOrange},
};
// `c` as the chosen palette shows it; anything not a side's colour stays as it is.
Vec4 shownColour(Vec4 c, bool colourSafe);

// What a Panel's icon name draws: nothing but the panel (no name), one of the renderer's icons, or
// one of the client's own drawings. A button shows the icon of its name, where it has one.
struct PanelArt {
  enum class Kind : std::uint8_t { Unknown, Plain, Icon, Sky, DragHint, TapHint };
  Kind kind = Kind::Unknown;
  bool hasIcon = false;
  render::Icon icon = render::Icon::Gear;
};
PanelArt panelArt(std::string_view name);

// A particle effect kind's emitter. Where `tinted`, the effect's own colour, lifted towards white
// by the shares given, replaces the start (and end) colour with the alphas given.
struct EffectLook {
  std::string_view kind;
  render::EmitterSettings settings;
  struct Tint {
    bool start = false, end = false;
    float startWhite = 0.0f, startAlpha = 1.0f;
    float endWhite = 0.0f, endAlpha = 0.0f;
  } tint;
};

std::span<const EffectLook> effectLooks();
// The look of `kind`; nullptr for a kind with none.
const EffectLook* effectLook(std::string_view kind);
// The look an unknown kind is shown with.
inline constexpr std::string_view kFallbackEffect = "puff";
// The emitter that plays `look` for an effect of the given colour. `calm` (reduced motion) keeps
// the effect but thins it, slows it and spaces its bursts, and sparks lose their white-hot core.
render::EmitterSettings emitterFor(const EffectLook& look, Vec4 colour, bool calm = false);

// Reduced motion's share of an effect: particles, their speed and spin, and the least time between
// bursts (well under three bright bursts a second).
inline constexpr float kCalmParticleShare = 0.35f;
inline constexpr float kCalmSpeedShare = 0.5f;
inline constexpr float kCalmSpinShare = 0.25f;
inline constexpr float kCalmBurstSeconds = 1.6f;

// The colours a rainbow trail runs through.
inline constexpr Vec4 kRainbow[] = {{0.95f, 0.2f, 0.3f, 1}, {1.0f, 0.55f, 0.1f, 1}, {1.0f, 0.85f, 0.15f, 1},
                                    {0.3f, 0.9f, 0.4f, 1},  {0.2f, 0.6f, 1.0f, 1},  {0.7f, 0.4f, 1.0f, 1}};
// The look of reward `index` of tuning::kRewardTrack (an index out of it: none).
const tuning::RewardLook& rewardLook(int index);

// The player's crowd as chosen: a reward index per slot, -1 for none.
struct CrowdLook {
  int colour = -1, hat = -1, trail = -1;
  bool operator==(const CrowdLook&) const = default;
};

}  // namespace bb::looks
