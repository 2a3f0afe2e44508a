#pragma once
// The spinner: turns its entity about the vertical axis at 100 degrees per second of scaled game
// time, keeping the x and z angles it had on start. The angle is kept here and never wrapped, so the
// turn does not drift through repeated conversions of the rotation.
#include "flow/GameBehaviour.h"

namespace bb {

class Rotate : public GameBehaviour {
 public:
  static constexpr float kDegreesPerSecond = 100.0f;
  std::string typeName() const override { return "Rotate"; }
  // Takes the entity's world Euler angles as the starting angle.
  void onStart() override;
  // Adds frame time x 100 to y and sets the world Euler angles.
  void onUpdate() override;
  const Vec3& currentAngle() const { return angle; }

 private:
  Vec3 angle{0.0f};
};

}  // namespace bb
