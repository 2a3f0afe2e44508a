// The procedural poses of the humanoid clips, bone by bone: each clip is a few curves of its phase
// (clip time over clip length, offset per character so that a crowd does not move as one).
#include "app/Pose.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <span>

#include "content/Looks.h"
#include "content/PoseTuning.h"
#include "content/Skeleton.h"
#include "platform/Animator.h"

namespace bb {

namespace {

// One full turn in radians. The looping curves take sin or cos of whole multiples of it times the
// phase, so the pose at phase 1 equals the pose at phase 0 and the wrap does not show.
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// The axis must have unit length, because angleAxis does not normalise it.
Quat axisDeg(float deg, Vec3 axis) { return glm::angleAxis(glm::radians(deg), axis); }
// About x: tilts an upright segment forward (+z) and swings a hanging one backward.
Quat pitch(float deg) { return axisDeg(deg, Vec3(1, 0, 0)); }
// About y: positive degrees turn forward (+z) toward +x.
Quat yaw(float deg) { return axisDeg(deg, Vec3(0, 1, 0)); }
// About z: a hanging limb on side s (+1 at +x) swings outward for positive degrees.
Quat out(float side, float deg) { return axisDeg(side * deg, Vec3(0, 0, 1)); }

}  // namespace

// The order of looks::kHumanoidClips has to match PoseClip after None, since entry k becomes
// PoseClip(k + 1): entry 0 is Idle, entry 4 is UpperCut.
PoseClip clipOf(const Animator& a) {
  const bb::Clip* c = a.currentClip();
  if (!c) {
    return PoseClip::None;
  }
  // UpperCut is the last enumerator, so its value is the number of named clips. This catches an
  // added or dropped clip but not two swapped names.
  static_assert(std::size(looks::kHumanoidClips) == size_t(PoseClip::UpperCut));
  for (size_t k = 0; k < std::size(looks::kHumanoidClips); ++k) {
    if (c->name == looks::kHumanoidClips[k]) {
      return PoseClip(k + 1);
    }
  }
  return PoseClip::None;
}

// Strips the prefix, then the side word, and looks up what remains: a name with a side is searched
// among the limb bones only, one without among the spine bones only. A limb without its side
// therefore comes back as Bone::None.
BoneName boneOf(std::string_view name) {
  const std::string_view prefix = skeleton::kPrefix;
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) {
    return {};
  }
  name.remove_prefix(prefix.size());
  float side = 0.0f;
  if (name.starts_with(skeleton::kLeft)) {
    side = -1.0f;
    name.remove_prefix(skeleton::kLeft.size());
  } else if (name.starts_with(skeleton::kRight)) {
    side = 1.0f;
    name.remove_prefix(skeleton::kRight.size());
  }
  // The index found below is added to the first enumerator of its group, so both name lists must
  // keep the enum's order as well as its length.
  static_assert(std::size(skeleton::kSpineBones) == size_t(Bone::Head) - size_t(Bone::Hips) + 1);
  static_assert(std::size(skeleton::kLimbBones) == size_t(Bone::Foot) - size_t(Bone::Shoulder) + 1);
  const auto& names = side == 0.0f ? std::span<const std::string_view>(skeleton::kSpineBones)
                                   : std::span<const std::string_view>(skeleton::kLimbBones);
  const Bone first = side == 0.0f ? Bone::Hips : Bone::Shoulder;
  for (size_t k = 0; k < names.size(); ++k) {
    if (names[k] == name) {
      // Limb entry 2, for example, is Shoulder + 2, the ForeArm.
      return {Bone(size_t(first) + k), side};
    }
  }
  return {};
}

// Looping clips add the seed and wrap; Jump and UpperCut ignore it and clamp, so they start at
// their first pose and hold their last. With time 1.5, length 1 and seed 0.25, Idle gives 0.75 and
// Jump gives 1.
float posePhase(const PoseInput& in) {
  // A zero or tiny length would make the division blow up, so such a clip counts as one second
  // long.
  const float len = in.length > 1e-4f ? in.length : 1.0f;
  const float x = in.time / len;
  switch (in.clip) {
    case PoseClip::None:
      return 0.0f;
    case PoseClip::Idle:
      return fract(x + in.seed);
    case PoseClip::Walk:
      return fract(x + tuning::kWalkSeedShift * in.seed);
    case PoseClip::Dance:
      return fract(x + tuning::kDanceSeedShift * in.seed);
    case PoseClip::Jump:
    case PoseClip::UpperCut:
      return std::clamp(x, 0.0f, 1.0f);
  }
  return 0.0f;
}

// Must name the same clips that posePhase wraps: PoseTable::at relies on it to treat the last step
// as the first.
bool poseLoops(PoseClip clip) { return clip == PoseClip::Idle || clip == PoseClip::Walk || clip == PoseClip::Dance; }

// Evaluates the curves at the exact phase, without PoseTable's rounding to a step.
BonePose poseBone(BoneName b, const PoseInput& in) { return poseAt(b, in.clip, posePhase(in)); }

// The spine takes slots 0 to 5; from 6 on each limb bone has a pair, right then left. The left
// ForeArm is 6 + 2 * 2 + 1 = 11 and the left Foot is 19, the last slot.
int PoseTable::slotOf(BoneName b) {
  const int k = int(b.bone);
  if (k >= int(Bone::Hips) && k <= int(Bone::Head)) {
    return b.side == 0.0f ? k - int(Bone::Hips) : -1;
  }
  if (k >= int(Bone::Shoulder) && k <= int(Bone::Foot) && (b.side == 1.0f || b.side == -1.0f)) {
    return 6 + 2 * (k - int(Bone::Shoulder)) + (b.side < 0.0f ? 1 : 0);
  }
  return -1;
}

// The returned reference survives later calls: the vector is sized once, and each frame sits
// behind its own pointer and is never replaced.
const PoseTable::Frame& PoseTable::at(const PoseInput& in) {
  const float u = posePhase(in);
  // Rounds to the nearest step, so a phase of 0.999 gives 256. A looping clip folds that to step
  // 0, the same pose; a clip that plays once keeps it as its end pose, which is why a clip has
  // kSteps + 1 places.
  int step = int(std::lround(u * float(kSteps)));
  step = poseLoops(in.clip) ? step % kSteps : std::clamp(step, 0, kSteps);
  // Each clip owns 257 places in a row: Walk (2) at step 10 is 2 * 257 + 10 = 524.
  const size_t index = size_t(in.clip) * size_t(kSteps + 1) + size_t(step);
  if (frames_.empty()) {
    frames_.resize(size_t(kFrames));
  }
  std::unique_ptr<Frame>& f = frames_[index];
  if (!f) {
    f = std::make_unique<Frame>();
    f->index = std::uint32_t(index);
    // The step's own phase, not the caller's, so the shared frame does not depend on who asked for
    // it first.
    const float phase = float(step) / float(kSteps);
    for (int k = int(Bone::Hips); k <= int(Bone::Foot); ++k) {
      // All three sides are tried for each bone; slotOf refuses the pairs that do not exist, and
      // the rest fill the 20 slots exactly.
      for (const float side : {0.0f, 1.0f, -1.0f}) {
        const BoneName b{Bone(k), side};
        if (const int slot = slotOf(b); slot >= 0) {
          f->bones[slot] = poseAt(b, in.clip, phase);
        }
      }
    }
  }
  return *f;
}

// A bone that a clip does not mention keeps the identity rotation and a zero offset. In the
// products below the right-hand rotation applies first.
BonePose poseAt(BoneName b, PoseClip clip, float u) {
  // A local called plain out would hide the helper out() that the cases call.
  BonePose out_;
  if (b.bone == Bone::None) {
    return out_;
  }
  const float side = b.side;
  Quat& r = out_.rotation;
  Vec3& o = out_.offset;
  switch (clip) {
    case PoseClip::None:
      break;
    case PoseClip::Idle: {
      const tuning::IdlePose& t = tuning::kIdlePose;
      const float s = std::sin(kTau * u);
      switch (b.bone) {
        case Bone::Hips:
          o.y = t.hipsBob * s;
          break;
        case Bone::Spine1:
          r = pitch(t.spineNod * s);
          break;
        case Bone::Head:
          r = pitch(t.headNod * s);
          break;
        case Bone::Arm:
          r = out(side, t.armOut + t.armSway * s);
          break;
        case Bone::ForeArm:
          r = pitch(t.foreArmBend);
          break;
        default:
          break;
      }
      break;
    }
    case PoseClip::Walk: {
      const tuning::WalkPose& t = tuning::kWalkPose;
      const float p = u;
      const float s = std::sin(kTau * p);
      // The knees follow the same wave as the thighs, kneeLag radians later.
      const float lag = std::sin(kTau * p - t.kneeLag);
      switch (b.bone) {
        case Bone::Hips:
          // Twice the phase, because a cycle holds two steps. The factor stays within 0 to 1: it
          // is 1 at phases 0 and 0.5, where the thighs pass each other, and 0 at 0.25 and 0.75.
          o.y = t.hipsBob * (0.5f + 0.5f * std::cos(2.0f * kTau * p));
          r = yaw(t.hipsYaw * s);
          break;
        case Bone::Spine1:
          r = pitch(t.spineLean) * yaw(t.spineTwist * s);
          break;
        case Bone::Head:
          r = pitch(t.headTilt);
          break;
        case Bone::UpLeg:
          // The side flips the sign, so the legs swing in opposition: at phase 0.25 the right
          // thigh has +thighSwing degrees and the left -thighSwing.
          r = pitch(t.thighSwing * s * side);
          break;
        case Bone::Leg:
          // Cutting off the negative half lets each knee add its lift during one half of the cycle
          // and rest at kneeBend in the other, the two knees taking turns.
          r = pitch(t.kneeBend + t.kneeLift * std::max(0.0f, side * lag));
          break;
        case Bone::Foot:
          r = pitch(t.footSwing * s * side);
          break;
        case Bone::Arm:
          r = out(side, t.armOut) * pitch(t.armSwing * s * side);
          break;
        case Bone::ForeArm:
          r = pitch(-(t.foreArmBend + t.foreArmSwing * s * side));
          break;
        default:
          break;
      }
      break;
    }
    case PoseClip::Jump: {
      // Not looping: tuck on the way up and hold it until the landing.
      const tuning::JumpPose& t = tuning::kJumpPose;
      // Goes from 0 to 1 by phase t.tucked and stays there. t.tucked must be above 0, as smooth
      // divides by the width of its range.
      const float k = smooth(0.0f, t.tucked, u);
      switch (b.bone) {
        case Bone::Hips:
          o.y = t.hipsRise * k;
          break;
        case Bone::Spine1:
          r = pitch(t.spineLean * k);
          break;
        case Bone::Head:
          r = pitch(t.headTilt * k);
          break;
        case Bone::UpLeg:
          r = pitch(t.thighLift * k) * out(side, t.thighOut * k);
          break;
        case Bone::Leg:
          r = pitch(t.kneeBend * k);
          break;
        case Bone::Foot:
          r = pitch(t.footPoint * k);
          break;
        case Bone::Arm:
          r = out(side, t.armRaise * k) * pitch(t.armPitch * k);
          break;
        case Bone::ForeArm:
          r = pitch(t.foreArmBend * k);
          break;
        default:
          break;
      }
      break;
    }
    case PoseClip::Dance: {
      const tuning::DancePose& t = tuning::kDancePose;
      const float p = u;
      const float s = std::sin(kTau * p), s2 = std::sin(2.0f * kTau * p);
      switch (b.bone) {
        case Bone::Hips:
          // The sway goes once from side to side per cycle, while the absolute value of the
          // double-speed wave gives four bounces.
          o = Vec3(t.hipsSway * s, t.hipsBounce * std::abs(s2), 0.0f);
          r = axisDeg(t.hipsRoll * s, Vec3(0, 0, 1)) * yaw(t.hipsYaw * s);
          break;
        case Bone::Spine1:
          r = axisDeg(t.spineRoll * s, Vec3(0, 0, 1));
          break;
        case Bone::Head:
          r = axisDeg(t.headRoll * s, Vec3(0, 0, 1));
          break;
        case Bone::Arm:
          // With the side in the wave, one arm rises above armRaise while the other sinks below
          // it.
          r = out(side, t.armRaise + t.armWave * s2 * side);
          break;
        case Bone::ForeArm:
          r = pitch(-(t.foreArmBend + t.foreArmWave * s2));
          break;
        case Bone::UpLeg:
          // The right leg lifts in the first half of the cycle and the left in the second; the
          // knee uses the same factor, so both move together.
          r = pitch(t.thighLift * std::max(0.0f, s * side));
          break;
        case Bone::Leg:
          r = pitch(t.kneeBend * std::max(0.0f, s * side));
          break;
        default:
          break;
      }
      break;
    }
    case PoseClip::UpperCut: {
      const tuning::UpperCutPose& t = tuning::kUpperCutPose;
      const float p = u;
      // The wind-up and the hit are separate 0 to 1 weights that the bones blend. Each bump needs
      // strictly rising edges, because smooth divides by their differences.
      const float wind = bump(0.0f, t.windPeak, t.windEnd, p);
      const float hit = bump(t.hitStart, t.hitPeak, t.hitEnd, p);
      // The right arm strikes and the left holds a guard that does not change with the phase.
      // Spine bones have side 0 and do not use this.
      const bool punching = side > 0.0f;
      switch (b.bone) {
        case Bone::Hips:
          o.y = t.hipsDip * wind + t.hipsRise * hit;
          break;
        case Bone::Spine1:
          r = yaw(t.spineWindYaw * wind + t.spineHitYaw * hit) * pitch(t.spineWindPitch * wind + t.spineHitPitch * hit);
          break;
        case Bone::Head:
          r = pitch(t.headHit * hit);
          break;
        case Bone::UpLeg:
          // The side sets one thigh ahead of the other for the whole clip, independent of the
          // phase.
          r = pitch(t.thighStance + t.thighStagger * side);
          break;
        case Bone::Leg:
          r = pitch(t.kneeBend + t.kneeWind * wind);
          break;
        case Bone::Arm:
          r = punching
                  ? out(side, t.punchArmOut) * pitch(t.punchArmRaise + t.punchArmWind * wind + t.punchArmDrive * hit)
                  : out(side, t.guardArmOut) * pitch(t.guardArmRaise);
          break;
        case Bone::ForeArm:
          r = punching ? pitch(-(t.punchForeArmBend - t.punchForeArmWindOpen * wind - t.punchForeArmHitOpen * hit))
                       : pitch(t.guardForeArmBend);
          break;
        default:
          break;
      }
      break;
    }
  }
  return out_;
}

}  // namespace bb
