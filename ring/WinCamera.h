#pragma once
// The end-of-level camera's slow orbit: while its entity is active it circles a point at its starting
// distance and height, always looking at it; with reduced motion it holds still.
#include "platform/Behaviour.h"

namespace bb {

class WinCamera : public Behaviour {
 public:
  std::string typeName() const override { return "WinCamera"; }
  Vec3 target{0.0f};
  float degreesPerSecond = 12.0f;
  // Every frame while active: one step of the orbit.
  void onUpdate() override;
};

}  // namespace bb
