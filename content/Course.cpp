// The courses of both sides: the board templates (one per board kind and side, content/BoardKinds.h,
// each with an animator holding its side's three slot parameters), the slot positions and the side
// parents, RandomTranbolin with its editor-set fields (each side's template set weighed by the
// level's board mix), the fall-out zone and the spinner.
// The first trampoline templates come with the characters; a missing one is left out of the layout.
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/BoardKinds.h"
#include "content/CourseTuning.h"
#include "content/Ladder.h"
#include "content/Layout.h"
#include "content/Level.h"
#include "content/SceneryTuning.h"
#include "course/Bumper.h"
#include "course/Destroyer.h"
#include "course/MultiplierGate.h"
#include "course/RandomTranbolin.h"
#include "course/Rotate.h"
#include "course/ShieldBoard.h"
#include "platform/Animator.h"
#include "platform/Catalogue.h"
#include "platform/Effects.h"
#include "platform/RigidBody.h"
#include "platform/RunState.h"
#include "platform/Template.h"
#include "platform/UI.h"

namespace bb {

namespace {
using namespace tuning;

struct BoardSide {
  Side side;
  const char* prefix;  // "Tahta", "EnemyTahta"
  const char* params[3];
  Vec4 plain;
  float fling;  // +1: the side's boards fling along +z, -1 along -z
  Vec3 size;
};
constexpr BoardSide kPlayerBoards{Side::Player, "Tahta", {"TahtaSol", "TahtaOrta", "TahtaSag"},
                                  kBoardPlain,  1.0f,    kBoardSize};
constexpr BoardSide kEnemyBoards{Side::Enemy,      "EnemyTahta", {"Left", "Middle", "Right"},
                                 kBoardPlainEnemy, -1.0f,        kEnemyBoardSize};

// A sign lying on the board's top, turned about y.
void mark(Entity& board, const char* name, Vec3 at, float turnDeg, Vec3 size, Vec4 color,
          MeshKind shape = MeshKind::Box) {
  Entity& m = board.scene().create(name, &board);
  m.setLocalPosition(Vec3(at.x, kBoardSize.y * 0.5f + size.y * 0.5f, at.z));  // both sides' boards are as thick
  m.setLocalRotation(fromEuler(Vec3(0.0f, turnDeg, 0.0f)));
  m.add<MeshVisual>(shape, color, size);
}

// A gate's sign: its factor in seven-segment digits as read from the player's camera (bars across
// at the top, middle and bottom, uprights at the sides' upper and lower halves; two digits stand
// narrower), then "x" as two crossed bars. Bars are named `name`, uprights `name` and "Upper" or
// "Lower".
void gateSign(Entity& root, std::string_view digits, const std::string& name) {
  // Per digit, its lit segments: a top, g middle, d bottom, b and c right (upper, lower), f and e left.
  constexpr std::string_view kSegments[10] = {"abcdef", "bc",     "abged", "abgcd",   "fgbc",
                                              "afgcd",  "afgedc", "abc",   "abcdefg", "abfgcd"};
  const size_t n = digits.size();
  const float k = n > 1 ? kBoardDigitsNarrow : 1.0f;
  const Vec3 bar(kBoardTwoBar.x * k, kBoardTwoBar.y, kBoardTwoBar.z);
  const Vec3 upright(kBoardTwoBar.z, kBoardMarkHeight, kBoardTwoGap);
  const float side = (bar.x - bar.z) * 0.5f;
  for (size_t d = 0; d < n; ++d) {
    const char c = digits[d];
    if (c < '0' || c > '9') {
      continue;
    }
    // The last digit stands where a lone one does; the others to its left.
    const Vec3 at = kBoardTwoAt - Vec3(float(n - 1 - d) * (bar.x + kBoardDigitSpace), 0.0f, 0.0f);
    for (const char seg : kSegments[c - '0']) {
      const float row = seg == 'a' ? 1.0f : seg == 'd' ? -1.0f : 0.0f;
      const float x = seg == 'b' || seg == 'c' ? 1.0f : -1.0f;
      const float z = seg == 'b' || seg == 'f' ? 0.5f : -0.5f;
      if (seg == 'a' || seg == 'g' || seg == 'd') {
        mark(root, name.c_str(), at + Vec3(0.0f, 0.0f, row * kBoardTwoGap), 0.0f, bar, kBoardMark);
      } else {
        mark(root, (name + (z > 0.0f ? "Upper" : "Lower")).c_str(), at + Vec3(x * side, 0.0f, z * kBoardTwoGap), 0.0f,
             upright, kBoardMark);
      }
    }
  }
  mark(root, "CrossA", kBoardCrossAt, kBoardCrossTurn, kBoardCrossBar, kBoardMark);
  mark(root, "CrossB", kBoardCrossAt, -kBoardCrossTurn, kBoardCrossBar, kBoardMark);
}

void buildBoard(Entity& root, const BoardSide& side, const BoardKind& kind) {
  root.setTag(kind.tag);
  auto& anim = root.add<Animator>();
  for (const char* p : side.params) {
    anim.addBool(p, false);
  }
  const Vec3 size = side.size;
  root.add<Collider>(ColliderShape::Box, size);
  switch (kind.build) {
    case BoardBuild::Plain: {
      root.add<MeshVisual>(MeshKind::Box, side.plain, size).castsShadow = true;
      // Chevrons along the fling: this board is a springboard too.
      const float f = side.fling, t = glm::radians(kBoardChevronTurn), half = 0.5f * kBoardChevronBar.z;
      for (const float tip : kBoardChevronTips) {
        for (const float arm : {-1.0f, 1.0f}) {
          mark(root, "Chevron", Vec3(arm * half * std::sin(t), 0.0f, f * (tip - half * std::cos(t))),
               -arm * f * kBoardChevronTurn, kBoardChevronBar, kBoardMark);
        }
      }
      break;
    }
    case BoardBuild::TwoX: {
      root.add<MeshVisual>(MeshKind::Box, kind.colour, size).castsShadow = true;
      gateSign(root, "2", "Two");
      break;
    }
    case BoardBuild::Big:
      root.add<MeshVisual>(MeshKind::Box, kind.colour, size).castsShadow = true;
      mark(root, "Block", Vec3(0.0f), 0.0f, kBoardBigBlock, kBoardMark);
      break;
    case BoardBuild::PowerUp:
      root.add<MeshVisual>(MeshKind::Box, kind.colour, size).castsShadow = true;
      mark(root, "BoltA", Vec3(-kBoardBoltApart * 0.5f, 0.0f, 0.0f), kBoardBoltTurn, kBoardBolt1, kBoardBolt);
      mark(root, "BoltB", Vec3(kBoardBoltApart * 0.5f, 0.0f, 0.0f), kBoardBoltTurn, kBoardBolt1, kBoardBolt);
      break;
    case BoardBuild::Multiplier: {
      root.add<MeshVisual>(MeshKind::Box, kind.colour, size).castsShadow = true;
      // The gates read alike but for the factor and the colour.
      gateSign(root, std::to_string(kind.factor), "Digit");
      auto& gate = root.add<MultiplierGate>();
      gate.side = side.side;
      gate.factor = kind.factor;
      break;
    }
    case BoardBuild::Shield: {
      root.add<MeshVisual>(MeshKind::Box, kind.colour, size).castsShadow = true;
      // A round buckler with a boss in the middle.
      mark(root, "Buckler", Vec3(0.0f), 0.0f, kBoardBuckler, kind.signColour, MeshKind::Cylinder);
      mark(root, "Boss", Vec3(0.0f), 0.0f, kBoardBucklerBoss, kBoardMark, MeshKind::Cylinder);
      root.add<ShieldBoard>().side = side.side;
      break;
    }
    case BoardBuild::Bumper: {
      root.add<MeshVisual>(MeshKind::Box, kind.colour, size).castsShadow = true;
      for (const float at : {-1.5f, -0.5f, 0.5f, 1.5f}) {
        mark(root, "Stripe", Vec3(0.0f, 0.0f, at * kBumperStripeGap), kBumperStripeTurn, kBumperStripeBar,
             kBumperStripe);
      }
      mark(root, "Post", Vec3(0.0f), 0.0f, kBumperPostSize, kBumperPost, MeshKind::Cylinder);
      auto& bumper = root.add<Bumper>();
      bumper.side = side.side;
      bumper.knockSide = kBumperKnockSide;
      bumper.knockUp = kBumperKnockUp;
      break;
    }
  }
  if (*kind.sign) {
    const Translation& tr = stateOf<Translation>(root.engine());
    root.add<WorldLabel>(std::string(tr.tr(kind.sign)), kind.signColour, kBoardSignOffset, kBoardSignHeight).key =
        kind.sign;
  }
}

std::string boardName(const BoardSide& side, const BoardKind& kind) { return std::string(side.prefix) + kind.suffix; }

// Each kind's template as many times as the mix weighs it, in table order: a uniform draw over the
// set then gives each kind its weight's share (level 1's mix of ones is the four kinds once each).
std::vector<const Template*> boardSet(Engine& e, const BoardSide& side, const BoardMix& mix) {
  std::vector<const Template*> set;
  for (const BoardKind& k : kBoardKinds) {
    for (int32_t n = 0; n < mix[size_t(k.id)]; ++n) {
      set.push_back(templateOf(e, boardName(side, k)));
    }
  }
  return set;
}

EntityRef point(Engine& e, const char* name, Vec3 at) {
  Entity& p = sceneOf(e).create(name);
  p.setPosition(at);
  return &p;
}

void buildFallOut(Engine& e) {
  using namespace layout;
  Entity& zone = sceneOf(e).create("FallOutZone");
  const float t = kFallOutThickness, span = 2.0f * (kPlayHalf + t), wall = kPlayCeiling - kFallOutTop;
  const float wallY = 0.5f * (kPlayCeiling + kFallOutTop), wallAt = kPlayHalf + 0.5f * t;
  auto box = [&](Vec3 size, Vec3 center) { zone.add<Collider>(ColliderShape::Box, size, center, true); };
  box(Vec3(span, t, span), Vec3(0.0f, kFallOutTop - 0.5f * t, 0.0f));
  box(Vec3(span, t, span), Vec3(0.0f, kPlayCeiling + 0.5f * t, 0.0f));
  for (const float side : {-1.0f, 1.0f}) {
    box(Vec3(t, wall, span), Vec3(side * wallAt, wallY, 0.0f));
    box(Vec3(span, wall, t), Vec3(0.0f, wallY, side * wallAt));
  }
  zone.add<Destroyer>();
}

// One stand: kStandSteps steps rising away from the course, each a concrete block from the water
// up to its top with a seat-coloured edge and a row of spectators. `out` points away from the course
// and `along` down the row; the pieces sit around the middle of the lowest step's front edge.
std::vector<MeshPiece> standPieces(Vec3 at, Vec3 out, Vec3 along, float length, Vec4 seats) {
  std::vector<MeshPiece> pieces;
  const float water = layout::kFallOutTop;
  const Vec3 span = glm::abs(along) * length + glm::abs(out) * kStandStepDepth;
  uint32_t seat = 0;
  for (int k = 0; k < kStandSteps; ++k) {
    const float top = kStandFirstTop + kStandStepRise * float(k), height = top - water;
    const Vec3 mid = out * (kStandStepDepth * (float(k) + 0.5f));
    pieces.push_back({MeshKind::Box, kStandConcrete, Vec3(span.x, height, span.z),
                      mid + Vec3(0.0f, water + 0.5f * height - at.y, 0.0f)});
    const Vec3 edge = out * (kStandStepDepth * float(k) + 0.5f * kStandTrim);
    pieces.push_back({MeshKind::Box, seats,
                      glm::abs(along) * length + glm::abs(out) * kStandTrim + Vec3(0.0f, 0.08f, 0.0f),
                      edge + Vec3(0.0f, top + 0.04f - at.y, 0.0f)});
    const int count = int(length / kSeatSpacing);
    for (int s = 0; s < count; ++s, ++seat) {
      const uint32_t h = (seat + 1u) * 2654435761u;
      if ((h >> 7) % uint32_t(kEmptySeatOneIn) == 0) {
        continue;
      }
      const Vec3 place = mid + along * (kSeatSpacing * (float(s) + 0.5f) - 0.5f * length) +
                         Vec3(0.0f, top + 0.5f * kSpectator.y - at.y, 0.0f);
      pieces.push_back({MeshKind::Box, kShirts[(h >> 13) % std::size(kShirts)], kSpectator, place});
      pieces.push_back({MeshKind::Box, kSkins[(h >> 19) % std::size(kSkins)], kSpectatorHead,
                        place + Vec3(0.0f, 0.5f * (kSpectator.y + kSpectatorHead.y), 0.0f)});
    }
  }
  return pieces;
}

// The stands and the ropes come from the tuning alone: their pieces are listed once per process
// and every level's scene shares them, one component each.
struct SceneryPieces {
  Vec3 leftAt, rightAt;
  std::shared_ptr<const std::vector<MeshPiece>> left, right, lanes;
};

const SceneryPieces& sceneryPieces() {
  static const SceneryPieces pieces = [] {
    SceneryPieces p;
    const float sideLength = kStandFarEnd - kStandNearEnd;
    const float sideMid = 0.5f * (kStandFarEnd + kStandNearEnd);
    p.leftAt = Vec3(-kStandFront, kStandFirstTop, sideMid);
    p.rightAt = Vec3(kStandFront, kStandFirstTop, sideMid);
    p.left = std::make_shared<const std::vector<MeshPiece>>(
        standPieces(p.leftAt, Vec3(-1, 0, 0), Vec3(0, 0, 1), sideLength, kStandSeats[0]));
    p.right = std::make_shared<const std::vector<MeshPiece>>(
        standPieces(p.rightAt, Vec3(1, 0, 0), Vec3(0, 0, 1), sideLength, kStandSeats[1]));
    // The ropes float on the water, narrower than anything a shadow lands on.
    std::vector<MeshPiece> lanes;
    for (const float x : kLaneRopes) {
      int band = 0;
      for (float z = kStandNearEnd; z < kStandFarEnd; z += kLaneBand, ++band) {
        lanes.push_back({MeshKind::Box, kLaneColours[band % 2], Vec3(kLaneRopeWidth, 0.2f, kLaneBand),
                         Vec3(x, 0.05f, z + 0.5f * kLaneBand)});
      }
    }
    p.lanes = std::make_shared<const std::vector<MeshPiece>>(std::move(lanes));
    return p;
  }();
  return pieces;
}

void buildScenery(Engine& e) {
  const SceneryPieces& pieces = sceneryPieces();
  Entity& left = sceneOf(e).create("StandLeft");
  left.setPosition(pieces.leftAt);
  left.add<MeshBatch>(pieces.left);
  Entity& right = sceneOf(e).create("StandRight");
  right.setPosition(pieces.rightAt);
  right.add<MeshBatch>(pieces.right);
  Entity& lanes = sceneOf(e).create("LaneRopes");
  lanes.setPosition(Vec3(0.0f, layout::kFallOutTop, 0.0f));
  lanes.add<MeshBatch>(pieces.lanes);
  const float back = kStandFront + kStandStepDepth * float(kStandSteps);
  int n = 0;
  for (const float x : {-back, back}) {
    for (const float z : kMastsAt) {
      Entity& mast = sceneOf(e).create("Floodlight" + std::to_string(++n));
      mast.setPosition(Vec3(x, layout::kFallOutTop, z));
      mast.add<MeshVisual>(MeshKind::Cylinder, kMastColour, Vec3(2.0f * kMastRadius, kMastHeight, 2.0f * kMastRadius),
                           Vec3(0.0f, 0.5f * kMastHeight, 0.0f));
      // The lamps face the ring.
      mast.setRotation(fromEuler(Vec3(0.0f, glm::degrees(std::atan2(-x, -z)), 0.0f)));
      mast.add<MeshVisual>(MeshKind::Box, kLampColour, kMastLamps, Vec3(0.0f, kMastHeight, 0.0f));
    }
  }
}

void buildSpinner(Engine& e) {
  Entity& spinner = sceneOf(e).create("Firildak");
  spinner.setPosition(kSpinnerPosition);
  spinner.add<MeshVisual>(MeshKind::Cylinder, kSpinnerPole,
                          Vec3(2.0f * kSpinnerPoleRadius, kSpinnerPoleHeight, 2.0f * kSpinnerPoleRadius),
                          Vec3(0.0f, kSpinnerPoleHeight * 0.5f, 0.0f));
  for (int k = 0; k < 4; ++k) {
    Entity& sail = sceneOf(e).create("Sail" + std::to_string(k + 1), &spinner);
    sail.setLocalPosition(Vec3(0.0f, kSpinnerPoleHeight - kSpinnerSail.y * 0.5f, 0.0f));
    sail.setLocalRotation(fromEuler(Vec3(0.0f, 90.0f * float(k), 0.0f)));
    sail.add<MeshVisual>(MeshKind::Box, kSpinnerSails[k], kSpinnerSail, Vec3(kSpinnerSail.x * 0.5f, 0.0f, 0.0f));
  }
  spinner.add<Rotate>();
}
}  // namespace

void registerCourseTemplates(Engine& e) {
  for (const BoardSide* side : {&kPlayerBoards, &kEnemyBoards}) {
    for (const BoardKind& kind : kBoardKinds) {
      addTemplate(e, Template{boardName(*side, kind), [side, &kind](Entity& root) { buildBoard(root, *side, kind); }});
    }
  }
}

void buildCourse(Engine& e, LevelRefs& refs) {
  Entity& holder = sceneOf(e).create("RandomTranbolin");
  auto& course = holder.add<RandomTranbolin>();
  const LevelRecipe& recipe = stateOf<CurrentLevel>(e).recipe;
  course.Tranbolins = boardSet(e, kPlayerBoards, recipe.playerMix);
  course.TranbolinsEnemy = boardSet(e, kEnemyBoards, recipe.enemyMix);
  course.FirstTranbolin = templateOf(e, "FirstTranbolin");
  course.EnemyFirstTranbolin = templateOf(e, "EnemyFirstTranbolin");
  course.MainAreaCharacter = point(e, "MainAreaCharacter", Vec3(0.0f));
  course.MainAreaEnemy = point(e, "MainAreaEnemy", Vec3(0.0f));
  course.FirstArea = point(e, "FirstArea", layout::kPlayerFirstArea);
  course.Area2 = point(e, "Area2", layout::kPlayerLeftSlot);
  course.Area3 = point(e, "Area3", layout::kPlayerMiddleSlot);
  course.Area4 = point(e, "Area4", layout::kPlayerRightSlot);
  course.FirstAreaEnemy = point(e, "FirstAreaEnemy", layout::kEnemyFirstArea);
  course.Area2Enemy = point(e, "Area2Enemy", layout::kEnemyLeftSlot);
  course.Area3Enemy = point(e, "Area3Enemy", layout::kEnemyMiddleSlot);
  course.Area4Enemy = point(e, "Area4Enemy", layout::kEnemyRightSlot);
  course.closedragobj = refs.closedragobj;
  buildFallOut(e);
  buildSpinner(e);
  buildScenery(e);
}

}  // namespace bb
