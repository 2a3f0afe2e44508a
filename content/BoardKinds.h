#pragma once
// The board kinds: one row per kind, read by everything that builds, aims at, labels or sounds a
// board. The course's templates are built from it (content/Course.cpp), a level's board mix weighs
// its ids (content/Ladder.h), the built-in player aims by its worth, the world labels show its badge
// and its shout where its effect happens, and the sound plays its cue. A new kind is a row here plus
// the behaviour that reports its typed event (flow/EffectEvents.h).
#include <array>
#include <cstdint>
#include <string_view>

#include "content/CourseTuning.h"
#include "content/Tuning.h"
#include "flow/EffectEvents.h"
#include "platform/Catalogue.h"
#include "platform/Math.h"

namespace bb {

// Table order; a level's mix lists weights in this order.
enum class BoardKindId : uint8_t { Plain, TwoX, Big, PowerUp, ThreeX, Shield, Bumper, FiveX, TenX };
inline constexpr size_t kBoardKindCount = 9;

// How its template is built: its look on the board and which behaviour rides on it beside the
// slot's board behaviour (the layout adds the 2x gate by the tag itself).
enum class BoardBuild : uint8_t { Plain, TwoX, Big, PowerUp, Multiplier, Shield, Bumper };

struct BoardKind {
  BoardKindId id;
  BoardBuild build;
  const char* suffix;  // template name after the side's prefix ("Tahta", "EnemyTahta")
  const char* tag;     // the template's tag: what the board behaviour and the layout read
  Effect effect;       // the typed event its board reports
  int32_t factor;      // a multiplier gate: the flight is this many times itself after it
  Vec4 colour;         // the board's top; a plain one takes its side's colour
  const char* sign;    // the badge over the board; none on a plain one
  Vec4 signColour;
  const char* shout;  // the floating label where its effect happens (a gate's adds "+N" under it)
  Vec4 shoutColour;
  const char* sound;  // the cue its effect sounds with (app/Audio.cpp names them)
  int32_t worth;      // the built-in player's choice: the higher, the better for its crowd
  // A kind whose effect can run out (a shield): the label and cue when it does.
  const char* spentShout = "";
  const char* spentSound = "";
  // The card its first appearance gets ("NEW: ..."); none for the kinds every level starts with.
  const char* intro = "";
};

inline constexpr std::array<BoardKind, kBoardKindCount> kBoardKinds{{
    {BoardKindId::Plain, BoardBuild::Plain, "", "Untagged", Effect::None, 0, tuning::kBoardPlain, "",
     tuning::kBoardMark, "", tuning::kWhite, "", 0},
    // Gold over the green board, where green would sink in.
    {BoardKindId::TwoX, BoardBuild::TwoX, "2x", "2x", Effect::Doubled, 2, tuning::kBoard2x, N_("2X"),
     tuning::kBoardSign2x, N_("x2"), tuning::kButtonYellow, "gate", 3},
    {BoardKindId::Big, BoardBuild::Big, "Big", "Big", Effect::Enlarged, 0, tuning::kBoardBig, N_("BIG"),
     tuning::kBoardSignBig, N_("BIG!"), tuning::kBoardSignBig, "grow", 1},
    {BoardKindId::PowerUp, BoardBuild::PowerUp, "PowerUp", "PowerUp", Effect::Powered, 0, tuning::kBoardPowerUp,
     N_("POWER"), tuning::kBoardSignPowerUp, N_("POWER!"), tuning::kBoardSignPowerUp, "power", 2},
    // Worth more than a 2x: it makes the whole flight three times itself, a 2x adds one crowd's worth.
    {BoardKindId::ThreeX, BoardBuild::Multiplier, "3x", "3x", Effect::Multiplied, 3, tuning::kBoard3x, N_("3X"),
     tuning::kBoardSign3x, N_("x3"), tuning::kBoardShout3x, "triple", 4, "", "", N_("NEW: x3 GATE!")},
    // Under the 2x: a shield saves each rider once, a 2x doubles them for good.
    {BoardKindId::Shield, BoardBuild::Shield, "Shield", "Shield", Effect::Shielded, 0, tuning::kBoardShield,
     N_("SHIELD"), tuning::kBoardSignShield, N_("SHIELD!"), tuning::kBoardSignShield, "shield", 2, N_("BLOCK!"),
     "block", N_("NEW: SHIELD BOARD!")},
    // An obstacle: it throws the flight off the course, so the built-in player aims past it.
    {BoardKindId::Bumper, BoardBuild::Bumper, "Bumper", "Bumper", Effect::KnockedOff, 0, tuning::kBoardBumper,
     N_("BUMPER"), tuning::kBoardSignBumper, N_("KNOCKED OFF!"), tuning::kBoardShoutBumper, "bump", -1, "", "",
     N_("NEW: BUMPER!")},
    // The late ladder's gates: a well-aimed flight leaves them with a crowd of thirty or sixty.
    {BoardKindId::FiveX, BoardBuild::Multiplier, "5x", "5x", Effect::Multiplied, 5, tuning::kBoard5x, N_("5X"),
     tuning::kBoardSign5x, N_("x5"), tuning::kBoardSign5x, "quintuple", 5, "", "", N_("NEW: x5 GATE!")},
    {BoardKindId::TenX, BoardBuild::Multiplier, "10x", "10x", Effect::Multiplied, 10, tuning::kBoard10x, N_("10X"),
     tuning::kBoardSign10x, N_("x10"), tuning::kButtonYellow, "tenfold", 6, "", "", N_("NEW: x10 GATE!")},
}};

inline constexpr const BoardKind& boardKind(BoardKindId id) { return kBoardKinds[size_t(id)]; }
// The row whose tag is `tag`; nullptr for a tag no board kind has.
inline const BoardKind* boardKindTagged(std::string_view tag) {
  for (const BoardKind& k : kBoardKinds) {
    if (tag == k.tag) {
      return &k;
    }
  }
  return nullptr;
}

}  // namespace bb
