#pragma once
// The slingshot of the player's side, on the launch character. A press records where the pointer went
// down; every drag report previews the flight against the drag through the shared preview
// (DrawTrajectory::Instance); the release pushes the character opposite to the drag once, closes the
// launcher (`Delay`) and halts the crowd's spawn sequence. Screen axes map straight onto world axes:
// screen x to world x, screen y to both world y and world z.
#include "flow/GameBehaviour.h"
#include "platform/RigidBody.h"

namespace bb {

class DragAndShoot : public GameBehaviour {
 public:
  std::string typeName() const override { return "DragAndShoot"; }

  // Fields, in declared order. Both multipliers are scene content; 0 gives no force.
  float forceMultiplier = 0.0f;  // preview force per pixel of drag
  float speed = 0.0f;            // launch force per pixel of drag
  Vec3 mousePressDownPos{0.0f};  // pixels, z 0
  Vec3 mouseReleasePos{0.0f};
  Ref<RigidBody> rb;  // the character's own body, taken on start

  // Takes the character's rigid body.
  void onStart() override;
  // Press on the character: records the press position while the launcher is open.
  void onPointerDown(const PointerEvent& e) override;
  // A thumb that lands just beside the small character still grabs it.
  bool takesPointer() const override { return true; }
  // Every frame while held: previews the flight while the launcher is open and not yet shot.
  void onPointerDrag(const PointerEvent& e) override;
  // Release: hides the preview, shoots (once), halts the spawn sequence, closes the launcher.
  void onPointerUp(const PointerEvent& e) override;

 private:
  // Adds (Force.x, Force.y, Force.y) x speed to rb unless already shot; Force.z is not used.
  void Shoot(Vec3 Force);
};

}  // namespace bb
