#pragma once
// The humanoid clips' procedural poses (app/Pose.cpp): each bone's swing as a curve of the clip's
// phase, from 0 to 1. Angles in degrees, the hips' offsets in metres. The small swings read as
// breathing and bounce up close; the big ones (the jump's tuck, the dance's raised arms) have to read
// from the far end of the course.

namespace bb::tuning {

// How far a character's seed (0 to 1) shifts a looping clip's phase: idlers breathe each on their
// own, walkers and dancers keep a loose beat together so that a crowd looks like one.
inline constexpr float kWalkSeedShift = 0.25f;
inline constexpr float kDanceSeedShift = 0.5f;

struct IdlePose {
  float hipsBob, spineNod, headNod;
  float armOut, armSway;  // the arms hang a little away from the body and breathe with it
  float foreArmBend;
};
inline constexpr IdlePose kIdlePose{
    .hipsBob = 0.012f, .spineNod = 1.5f, .headNod = 3.0f, .armOut = 9.0f, .armSway = 3.0f, .foreArmBend = -14.0f};

struct WalkPose {
  float kneeLag;  // radians of phase the knee's lift trails the thigh's swing by
  float hipsBob, hipsYaw;
  float spineLean, spineTwist;  // leaning into the walk, the chest turning against the hips
  float headTilt;
  float thighSwing;
  float kneeBend, kneeLift;  // always a little bent, lifted as the leg swings through
  float footSwing;
  float armOut, armSwing;
  float foreArmBend, foreArmSwing;
};
inline constexpr WalkPose kWalkPose{.kneeLag = 0.9f,
                                    .hipsBob = 0.03f,
                                    .hipsYaw = 6.0f,
                                    .spineLean = 6.0f,
                                    .spineTwist = -9.0f,
                                    .headTilt = -4.0f,
                                    .thighSwing = -34.0f,
                                    .kneeBend = 8.0f,
                                    .kneeLift = 42.0f,
                                    .footSwing = -10.0f,
                                    .armOut = 10.0f,
                                    .armSwing = 30.0f,
                                    .foreArmBend = 28.0f,
                                    .foreArmSwing = 12.0f};

struct JumpPose {
  float tucked;  // phase by which the tuck is complete; it is held until the landing
  float hipsRise;
  float spineLean, headTilt;
  float thighLift, thighOut;
  float kneeBend, footPoint;
  float armRaise, armPitch;  // both arms thrown up, a cheer in the air
  float foreArmBend;
};
inline constexpr JumpPose kJumpPose{.tucked = 0.35f,
                                    .hipsRise = 0.08f,
                                    .spineLean = 14.0f,
                                    .headTilt = -12.0f,
                                    .thighLift = -78.0f,
                                    .thighOut = 8.0f,
                                    .kneeBend = 108.0f,
                                    .footPoint = -20.0f,
                                    .armRaise = 150.0f,
                                    .armPitch = -12.0f,
                                    .foreArmBend = -18.0f};

struct DancePose {
  float hipsSway, hipsBounce, hipsRoll, hipsYaw;
  float spineRoll, headRoll;  // against the hips' roll and back again, so the head stays over the feet
  float armRaise, armWave;
  float foreArmBend, foreArmWave;
  float thighLift, kneeBend;
};
inline constexpr DancePose kDancePose{.hipsSway = 0.06f,
                                      .hipsBounce = 0.035f,
                                      .hipsRoll = 8.0f,
                                      .hipsYaw = 18.0f,
                                      .spineRoll = -11.0f,
                                      .headRoll = 12.0f,
                                      .armRaise = 135.0f,
                                      .armWave = 25.0f,
                                      .foreArmBend = 30.0f,
                                      .foreArmWave = 30.0f,
                                      .thighLift = -30.0f,
                                      .kneeBend = 50.0f};

// The right fist winds down and back, then drives up through the opponent's chin; the left guards
// the face throughout.
struct UpperCutPose {
  float windPeak, windEnd;          // the wind-up rises from the clip's start
  float hitStart, hitPeak, hitEnd;  // the drive and its follow-through
  float hipsDip, hipsRise;          // down into the wind-up, up with the drive
  float spineWindYaw, spineHitYaw;  // the chest turns away, then through
  float spineWindPitch, spineHitPitch;
  float headHit;
  float thighStance, thighStagger;  // a boxer's stance, one foot ahead
  float kneeBend, kneeWind;
  float punchArmOut, punchArmRaise, punchArmWind, punchArmDrive;
  float punchForeArmBend, punchForeArmWindOpen, punchForeArmHitOpen;
  float guardArmOut, guardArmRaise, guardForeArmBend;
};
inline constexpr UpperCutPose kUpperCutPose{.windPeak = 0.3f,
                                            .windEnd = 0.42f,
                                            .hitStart = 0.3f,
                                            .hitPeak = 0.47f,
                                            .hitEnd = 0.9f,
                                            .hipsDip = -0.05f,
                                            .hipsRise = 0.06f,
                                            .spineWindYaw = -22.0f,
                                            .spineHitYaw = 30.0f,
                                            .spineWindPitch = 12.0f,
                                            .spineHitPitch = -10.0f,
                                            .headHit = -8.0f,
                                            .thighStance = -18.0f,
                                            .thighStagger = -8.0f,
                                            .kneeBend = 26.0f,
                                            .kneeWind = 10.0f,
                                            .punchArmOut = 14.0f,
                                            .punchArmRaise = -40.0f,
                                            .punchArmWind = 45.0f,
                                            .punchArmDrive = -120.0f,
                                            .punchForeArmBend = 100.0f,
                                            .punchForeArmWindOpen = 30.0f,
                                            .punchForeArmHitOpen = 25.0f,
                                            .guardArmOut = 12.0f,
                                            .guardArmRaise = -48.0f,
                                            .guardForeArmBend = -110.0f};

}  // namespace bb::tuning
