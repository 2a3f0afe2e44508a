#pragma once
// Tuning of the course content: the boards' size and colours per kind, the fall-out zone, the
// spinner. Positions come from content/Layout.h.
#include "content/Layout.h"
#include "platform/Math.h"

namespace bb::tuning {

// ---- boards: a flat box centred on its slot, wide and long enough to catch a flight. The player's
// run from just past the pad's front (a board's push from there still reaches the ring) to a stride
// short of the ring, so that every pull from about 120 to 440 pixels comes down on a board or on the
// ring beyond them; between two boards a gap narrower than a character. The enemy's fixed launch
// comes down in one place, so its boards keep the short length.
inline constexpr Vec3 kBoardSize{4.25f, 0.5f, 13.0f};
inline constexpr Vec3 kEnemyBoardSize{3.5f, kBoardSize.y, 7.0f};
// A plain board is a working springboard in its side's colour, never grey: grey reads as switched off.
inline constexpr Vec4 kBoardPlain{0.18f, 0.5f, 1.0f, 1.0f};       // player: blue
inline constexpr Vec4 kBoardPlainEnemy{0.95f, 0.3f, 0.3f, 1.0f};  // enemy: red
inline constexpr Vec4 kBoard2x{0.2f, 0.8f, 0.3f, 1.0f};           // green
inline constexpr Vec4 kBoardBig{1.0f, 0.55f, 0.1f, 1.0f};         // orange
inline constexpr Vec4 kBoardPowerUp{0.6f, 0.25f, 0.9f, 1.0f};     // purple
inline constexpr Vec4 kBoard3x{0.1f, 0.78f, 0.85f, 1.0f};         // teal: a stronger gate than the green
inline constexpr Vec4 kBoardShield{0.78f, 0.86f, 0.96f, 1.0f};    // silver
inline constexpr Vec4 kBoardBumper{0.2f, 0.2f, 0.26f, 1.0f};      // charcoal, striped in hazard yellow
inline constexpr Vec4 kBoard5x{0.95f, 0.32f, 0.62f, 1.0f};        // pink
inline constexpr Vec4 kBoard10x{1.0f, 0.8f, 0.15f, 1.0f};         // gold: the best board there is
inline constexpr Vec4 kBoardMark{1.0f, 1.0f, 1.0f, 1.0f};         // the kind's sign on top
inline constexpr Vec4 kBoardBolt{1.0f, 0.9f, 0.2f, 1.0f};         // the power-up's bolts
inline constexpr float kBoardMarkHeight = 0.06f;                  // signs stand this far proud
// "2x": a digit-like bar pair and a cross; "Big": a raised block; "PowerUp": two bolts.
inline constexpr Vec3 kBoardCrossBar{0.22f, kBoardMarkHeight, 2.6f};
inline constexpr float kBoardCrossTurn = 40.0f;  // degrees either way about y
inline constexpr Vec3 kBoardCrossAt{0.55f, 0.0f, 0.0f};
inline constexpr Vec3 kBoardTwoBar{1.0f, kBoardMarkHeight, 0.22f};
inline constexpr Vec3 kBoardTwoAt{-0.9f, 0.0f, 0.0f};
inline constexpr float kBoardTwoGap = 0.55f;
inline constexpr float kBoardDigitsNarrow = 0.62f;  // a two-digit factor's digits, of a lone one's width
inline constexpr float kBoardDigitSpace = 0.2f;     // between two digits
inline constexpr Vec3 kBoardBigBlock{1.6f, 0.5f, 1.6f};
// "Shield": a round buckler lying on the board with a white boss.
inline constexpr Vec3 kBoardBuckler{2.4f, 0.12f, 2.4f};
inline constexpr Vec3 kBoardBucklerBoss{0.7f, 0.2f, 0.7f};
inline constexpr Vec3 kBoardBolt1{0.3f, kBoardMarkHeight, 2.2f};
inline constexpr float kBoardBoltTurn = 25.0f;
inline constexpr float kBoardBoltApart = 0.8f;
// Plain: two chevrons pointing the way the board flings, the arms kBoardChevronTurn off its axis.
inline constexpr Vec3 kBoardChevronBar{0.3f, kBoardMarkHeight, 1.5f};
inline constexpr float kBoardChevronTurn = 45.0f;
inline constexpr float kBoardChevronTips[] = {0.2f, 2.0f};  // along the fling, from the centre

// ---- the badge over each kind's board, saying what it does: standing on the board's end away
// from the camera, clear of the pad's crowd counter and of the board's own sign; world units from
// the board's centre
inline constexpr Vec3 kBoardSignOffset{0.0f, 0.5f, 2.7f};
inline constexpr float kBoardSignHeight = 1.2f;
inline constexpr Vec4 kBoardSign2x{0.12f, 0.62f, 0.2f, 1.0f};
inline constexpr Vec4 kBoardSignBig{0.95f, 0.45f, 0.05f, 1.0f};
inline constexpr Vec4 kBoardSignPowerUp{0.5f, 0.2f, 0.85f, 1.0f};
inline constexpr Vec4 kBoardSign3x{0.04f, 0.52f, 0.62f, 1.0f};
inline constexpr Vec4 kBoardShout3x{1.0f, 0.42f, 0.7f, 1.0f};  // pink: it must not read as the x2's gold
inline constexpr Vec4 kBoardSignShield{0.3f, 0.46f, 0.7f, 1.0f};
inline constexpr Vec4 kBoardSignBumper{0.2f, 0.2f, 0.26f, 1.0f};
inline constexpr Vec4 kBoardShoutBumper{1.0f, 0.8f, 0.1f, 1.0f};
// The bumper: hazard stripes across the board and a round post standing in its middle.
inline constexpr Vec4 kBumperStripe{1.0f, 0.8f, 0.1f, 1.0f};
inline constexpr Vec3 kBumperStripeBar{3.3f, kBoardMarkHeight, 0.45f};
inline constexpr float kBumperStripeTurn = 30.0f;
inline constexpr float kBumperStripeGap = 1.4f;  // along the board, between stripes
inline constexpr Vec4 kBumperPost{1.0f, 0.3f, 0.55f, 1.0f};
inline constexpr Vec3 kBumperPostSize{1.7f, 0.9f, 1.7f};
// Its knock, world units per second: out over the course's edge fast enough to clear the slot
// beside it within its rise, so the flight falls past the course and never reaches the ring.
inline constexpr float kBumperKnockSide = 12.0f;
inline constexpr float kBumperKnockUp = 6.0f;
inline constexpr Vec4 kBoardSign5x{0.78f, 0.16f, 0.48f, 1.0f};
inline constexpr Vec4 kBoardSign10x{0.78f, 0.55f, 0.02f, 1.0f};

// ---- fall-out zone: layout::kPlayHalf, kFallOutTop, kPlayCeiling, kFallOutThickness

// ---- spinner ("Firildak"): a pole by the ring's far left corner with four sails turning about it,
// in full view on every window (half out of the frame its turning sails flicker at the edge)
inline constexpr Vec3 kSpinnerPosition{-(layout::kRingHalf + 2.5f), 0.0f, layout::kRingHalf + 2.0f};
inline constexpr float kSpinnerPoleHeight = 5.0f;
inline constexpr float kSpinnerPoleRadius = 0.15f;
inline constexpr Vec4 kSpinnerPole{0.85f, 0.85f, 0.9f, 1.0f};
inline constexpr Vec3 kSpinnerSail{1.8f, 1.2f, 0.08f};  // each sail stands out along its own x
inline constexpr Vec4 kSpinnerSails[4] = {
    {1.0f, 0.25f, 0.3f, 1.0f}, {1.0f, 0.85f, 0.2f, 1.0f}, {0.25f, 0.75f, 1.0f, 1.0f}, {0.35f, 0.9f, 0.4f, 1.0f}};

}  // namespace bb::tuning
