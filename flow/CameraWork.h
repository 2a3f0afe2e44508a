#pragma once
// The play camera's shots: after a release it follows the player's flight (a push in towards the
// flyer, which brings the ring and the clash up close as the crowd comes over it), and as the
// flyer comes down over the ring, or a press holds the pointer, it eases back to where it stands,
// so the next launch is aimed through the camera as placed. Moves on a critically damped spring in
// game time (never overshoots, never jerks; still under a pause); none with reduced motion. It
// moves only the lens (Camera::shotOffset, shotZoom), so drawing, labels and presses agree.
#include "flow/GameBehaviour.h"
#include "platform/Math.h"

namespace bb {

class CameraWork : public GameBehaviour {
 public:
  std::string typeName() const override { return "CameraWork"; }
  Vec3 restFocus{0.0f};      // the point the placed camera centres on
  float followShare = 0.3f;  // of the flyer's way from restFocus, the camera goes with it
  float followZoom = 0.85f;  // the field of view while following, of the placed one
  float followRate = 5.0f;   // spring rates, per second: the follow, and the quicker way back
  float returnRate = 12.0f;
  // The ring's middle and half width: a flyer coming down over it ends the follow, so the camera
  // is home again by the time it lands and the next launch character stands ready.
  Vec3 ringCentre{0.0f};
  float ringHalf = 8.0f;
  // Every frame: picks the shot, and moves the lens one spring step towards it.
  void onUpdate() override;

 private:
  Vec3 offset_{0.0f}, offsetSpeed_{0.0f};
  float zoom_ = 1.0f, zoomSpeed_ = 0.0f;
};

}  // namespace bb
