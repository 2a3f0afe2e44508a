#pragma once
// The board family: one implementation for the six board classes (LeftTahta .. EnemyRightTahta),
// each binding its slot's row of the slot table (force, slot parameter, refill flag, side).
//
// On a contact that begins with a character of the board's side (E):
// - the launch tag ("Player" / "Enemy"): push E with the slot's force and start Delay, nothing else;
// - the flying tag ("Player2" / "Enemy2"): push, start Delay, then (player side, vibrat 0) one heavy
//   haptic tap, then the board's kind: "Big" sets E's local scale to 1.3, "PowerUp" powers up E and
//   its crowd members Char1..Char5;
// - any other tag: nothing.
// Each effect is reported as a typed event (flow/EffectEvents.h).
// A step that finds nothing ends the handling of that contact there; what was done stays done.
// Delay clears the slot parameter at once, waits 1.5 s, raises the slot's refill flag and destroys
// the board, so its other pending routines end with it: one board yields at most one refill.
#include "course/CourseSlots.h"
#include "flow/EffectEvents.h"
#include "flow/GameBehaviour.h"

namespace bb {

class Tahta : public GameBehaviour {
 public:
  static constexpr double kRetireSeconds = 1.5;
  static constexpr float kBigScale = 1.3f;
  static constexpr float kPowerUpSpeed = 5.0f;
  static constexpr const char* kLeftFirePath =
      "mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:LeftShoulder/"
      "mixamorig:LeftArm/mixamorig:LeftForeArm/mixamorig:LeftHand/LeftFire";
  static constexpr const char* kRightFirePath =
      "mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:RightShoulder/"
      "mixamorig:RightArm/mixamorig:RightForeArm/mixamorig:RightHand/RightFire";

  // Contact begins: push and effects as above.
  void onCollisionEnter(const Collision& c) override;
  // Retires the board 1.5 s of scaled game time after it starts; ends with the board.
  Routine Delay();

  const CourseSlot& slot() const { return slot_; }
  // "Speed" 5 and both hand fires on E, then on Char1..Char5 in turn; stops at the first thing
  // missing (E's or a member's animator, a member, a fire entity). False when it stopped early.
  static bool powerUp(Entity& e);

 protected:
  explicit Tahta(SlotId id) : slot_(courseSlot(id)) {}

 private:
  void flyingEffects(Entity& e);
  // Tells the drawing and the sound what this board did to the flight.
  void report(Effect effect, Entity& e, bool player);
  const CourseSlot& slot_;
};

}  // namespace bb
