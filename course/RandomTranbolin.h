#pragma once
// Lays out both courses on start and keeps their six board slots filled (the slot table is in
// course/CourseSlots.h).
//
// On start: hide closedragobj; clear the six refill flags and the two layout flags; then per side,
// player first: draw the three slot indices (left, middle, right), clone the first trampoline, place
// the three boards (clone, board behaviour, gate behaviour when tagged exactly "2x", slot parameter
// true), make the first trampoline and the boards children of the side's parent, raise the side's
// layout flag. Every frame: show closedragobj while closedrag is up, then serve the refill flags in
// table order, each with a fresh draw from its own side's set; a flag is a single bool, so requests
// that arrive before a poll make one board.
//
// Broken content is reported once on start and never crashes: an empty template set leaves its
// side's slots empty (no draw), a missing template entry or slot position places no board there, a
// missing parent leaves the pieces unparented, a missing first trampoline template is skipped.
#include <array>
#include <vector>

#include "course/CourseSlots.h"
#include "flow/GameBehaviour.h"

namespace bb {

class RandomTranbolin : public GameBehaviour {
 public:
  std::string typeName() const override { return "RandomTranbolin"; }

  // Editor-set, in declared order.
  std::vector<const Template*> Tranbolins;       // the player's board templates
  std::vector<const Template*> TranbolinsEnemy;  // the enemy's board templates
  const Template* FirstTranbolin = nullptr;
  const Template* EnemyFirstTranbolin = nullptr;
  EntityRef MainAreaCharacter;  // parent of every piece on the player's side
  EntityRef MainAreaEnemy;
  EntityRef FirstArea;  // positions only
  EntityRef Area2, Area3, Area4;
  EntityRef FirstAreaEnemy;
  EntityRef Area2Enemy, Area3Enemy, Area4Enemy;

 private:
  // Index in the slot's template set of the board last placed there; written only here.
  int32_t randomArea2 = 0, randomArea3 = 0, randomArea4 = 0;
  int32_t EnemyrandomArea2 = 0, EnemyrandomArea3 = 0, EnemyrandomArea4 = 0;

 public:
  EntityRef closedragobj;  // shown while closedrag is up; hidden only on start

  void onStart() override;
  void onUpdate() override;

  int32_t drawnIndex(SlotId id) const;
  // The board last placed in a slot; empty once it has retired (or when none could be placed).
  Entity* board(SlotId id) const { return boards_[size_t(id)].get(); }

 private:
  friend const std::array<CourseSlot, kSlotCount>& courseSlots();

  // Draws a fresh index for the slot and stores it; false when the set is empty (nothing drawn).
  bool draw(const CourseSlot& s);
  // Clones the drawn template into the slot with its behaviours and parameter; null when the
  // template or the slot's position is missing.
  Entity* place(const CourseSlot& s);
  void layOut(Side side);
  void reportContent() const;

  std::array<EntityRef, kSlotCount> boards_;
};

}  // namespace bb
