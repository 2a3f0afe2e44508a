#pragma once
// The enemy's launcher. For every enemy spawn sequence it draws a target count from 1 to 6 (or from
// the level's narrower range); when EnemySpawn has counted that many characters it flings the first
// entity tagged "Enemy" (with its crowd riding on it) up and along -z, veering on x by one of three
// draws, retags it "Enemy2", halts the enemy spawn sequence, and 4 s later (the level's relaunch
// delay) re-arms the sequence and itself.
//
// Failure cases: with no entity tagged "Enemy" while the counts match, nothing is launched and the
// check repeats every frame (drawing a new direction each time) while they stay equal; a count that
// passes the target without a launch leaves the decision armed until the level reloads. A launch
// character without a rigid body is reported once and launched without a force, so the side still
// moves on.
#include "flow/GameBehaviour.h"

namespace bb {

class EnemyAI : public GameBehaviour {
 public:
  std::string typeName() const override { return "EnemyAI"; }

  // Per instance, in declared order: the launch character (looked up every frame), the direction
  // drawn for the launch (0 between launches) and the target count (0 after a launch until drawn).
  EntityRef EnemyChar;
  int32_t possi = 0;
  int32_t rand = 0;

  // Editor-set, the level's pace: the target count is drawn from launchMin to launchMax (both
  // included, kept within 1 to 6) and the side goes again relaunchSeconds after a launch.
  int32_t launchMin = 1, launchMax = 6;
  double relaunchSeconds = kRelaunchSeconds;

  static constexpr double kRelaunchSeconds = 4.0;
  static constexpr float kForceUp = 2000.0f, kForceAlong = -2500.0f, kForceSideways = 1500.0f;
  // The launch force for a direction draw 0, 1 or 2: veering to +x, straight, veering to -x.
  static Vec3 launchForce(int32_t possi);

  // Clears Spawnedchar, enemyjump and randcont.
  void onStart() override;
  // Looks up EnemyChar, then runs the launch decision while enemyjump is set.
  void onUpdate() override;

  // The relaunch delay: 4 s after a launch, the enemy sequence and the decision are re-armed.
  Routine spawnstartdelay();

 private:
  void JumpAI();
  void Spawnlimiter();
  bool reportedNoBody_ = false;
};

}  // namespace bb
