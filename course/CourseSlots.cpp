/*
 * Keeps what differs between slots and sides as rows of member pointers, functions and values, so
 * that the same code can serve any of them by applying a row to a RandomTranbolin or a
 * SharedState. Both tables are function-local statics, built on the first call and never changed,
 * which lets boards and gates hold references to their rows.
 */
#include "course/CourseSlots.h"

#include "course/EnemyLeftTahta.h"
#include "course/EnemyMiddleTahta.h"
#include "course/EnemyRightTahta.h"
#include "course/EnemyTwoXLeft.h"
#include "course/EnemyTwoXMiddle.h"
#include "course/EnemyTwoXRight.h"
#include "course/LeftTahta.h"
#include "course/MiddleTahta.h"
#include "course/RandomTranbolin.h"
#include "course/RightTahta.h"
#include "course/twoxleft.h"
#include "course/twoxmiddle.h"
#include "course/twoxright.h"

namespace bb {

namespace {
// Gives every board and gate class one common signature, so a row can hold it as a plain function
// pointer.
template <class B>
Behaviour& attach(Entity& e) {
  return e.add<B>();
}
using R = RandomTranbolin;
}  // namespace

// The player's row must stay first, because the lookup picks index 0 for Player and 1 otherwise.
const CourseSide& courseSide(Side side) {
  static const CourseSide sides[] = {
      {Side::Player, "player", "Player", "Player2", true, &R::FirstTranbolin, &R::FirstArea, &R::Tranbolins,
       &R::MainAreaCharacter},
      {Side::Enemy, "enemy", "Enemy", "Enemy2", false, &R::EnemyFirstTranbolin, &R::FirstAreaEnemy, &R::TranbolinsEnemy,
       &R::MainAreaEnemy},
  };
  return sides[side == Side::Player ? 0 : 1];
}

// Row n must describe the SlotId whose value is n, since courseSlot indexes by that value. The
// rows name private index members of RandomTranbolin, which is why that class declares this
// function a friend.
const std::array<CourseSlot, kSlotCount>& courseSlots() {
  using S = RandomTranbolinShared;
  // Forces mirror between the sides: the player's left board pushes towards +x and +z, the enemy's
  // left towards -x and -z.
  static const std::array<CourseSlot, kSlotCount> slots{{
      {SlotId::PlayerLeft, Side::Player, "left", &R::Area2, &R::randomArea2, &R::Tranbolins, "LeftTahta",
       attach<LeftTahta>, "twoxleft", attach<twoxleft>, "TahtaSol", &S::SpawnLeft, &R::MainAreaCharacter,
       Vec3(1500, 4000, 2500), [](SharedState& s) -> bool& { return s.CharacterSpawn.LeftChar2x; }},
      {SlotId::PlayerMiddle, Side::Player, "middle", &R::Area3, &R::randomArea3, &R::Tranbolins, "MiddleTahta",
       attach<MiddleTahta>, "twoxmiddle", attach<twoxmiddle>, "TahtaOrta", &S::SpawnMiddle, &R::MainAreaCharacter,
       Vec3(0, 4000, 3000), [](SharedState& s) -> bool& { return s.CharacterSpawn.MiddleChar2x; }},
      {SlotId::PlayerRight, Side::Player, "right", &R::Area4, &R::randomArea4, &R::Tranbolins, "RightTahta",
       attach<RightTahta>, "twoxright", attach<twoxright>, "TahtaSag", &S::SpawnRight, &R::MainAreaCharacter,
       Vec3(-1500, 4000, 2500), [](SharedState& s) -> bool& { return s.CharacterSpawn.RightChar2x; }},
      {SlotId::EnemyLeft, Side::Enemy, "left", &R::Area2Enemy, &R::EnemyrandomArea2, &R::TranbolinsEnemy,
       "EnemyLeftTahta", attach<EnemyLeftTahta>, "EnemyTwoXLeft", attach<EnemyTwoXLeft>, "Left", &S::EnemySpawnLeft,
       &R::MainAreaEnemy, Vec3(-1500, 4000, -2500),
       [](SharedState& s) -> bool& { return s.EnemySpawn.EnemyLeftChar2x; }},
      {SlotId::EnemyMiddle, Side::Enemy, "middle", &R::Area3Enemy, &R::EnemyrandomArea3, &R::TranbolinsEnemy,
       "EnemyMiddleTahta", attach<EnemyMiddleTahta>, "EnemyTwoXMiddle", attach<EnemyTwoXMiddle>, "Middle",
       &S::EnemySpawnMiddle, &R::MainAreaEnemy, Vec3(0, 4500, -2500),
       [](SharedState& s) -> bool& { return s.EnemySpawn.EnemyMiddleChar2x; }},
      {SlotId::EnemyRight, Side::Enemy, "right", &R::Area4Enemy, &R::EnemyrandomArea4, &R::TranbolinsEnemy,
       "EnemyRightTahta", attach<EnemyRightTahta>, "EnemyTwoXRight", attach<EnemyTwoXRight>, "Right",
       &S::EnemySpawnRight, &R::MainAreaEnemy, Vec3(1500, 4000, -2500),
       [](SharedState& s) -> bool& { return s.EnemySpawn.EnemyRightChar2x; }},
  }};
  return slots;
}

// The index is not checked, so the id must be one of the six enumerators; EnemyLeft, for example,
// is 3 and gives the fourth row.
const CourseSlot& courseSlot(SlotId id) { return courseSlots()[size_t(id)]; }

}  // namespace bb
