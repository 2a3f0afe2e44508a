#pragma once
// Character poses for drawing: which humanoid clip an animator plays, which bone an entity is, and
// the procedural pose of a bone at a clip time. Nothing here writes to the game; the pose lives only
// in the draw matrices.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace bb {

class Animator;

// Easing curves shared by the poses and the UI's motion.
inline float fract(float x) { return x - std::floor(x); }
inline float smooth(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}
// Rises from a to b, falls from b to c.
inline float bump(float a, float b, float c, float x) { return smooth(a, b, x) * (1.0f - smooth(b, c, x)); }

enum class PoseClip : std::uint8_t { None, Idle, Walk, Jump, Dance, UpperCut };
// The humanoid clip an animator plays, by its clip name; None for anything else (boards, UI).
PoseClip clipOf(const Animator& a);

enum class Bone : std::uint8_t {
  None,
  Hips,
  Spine,
  Spine1,
  Spine2,
  Neck,
  Head,
  Shoulder,
  Arm,
  ForeArm,
  Hand,
  UpLeg,
  Leg,
  Foot
};
struct BoneName {
  Bone bone = Bone::None;
  float side = 0.0f;  // +1 the character's right (+x, as the skeleton is built), -1 its left, 0 on the spine
};
// Decodes "mixamorig:LeftForeArm" and its siblings; Bone::None for any other name.
BoneName boneOf(std::string_view name);

struct PoseInput {
  PoseClip clip = PoseClip::Idle;
  float time = 0.0f;    // clip time, seconds
  float length = 1.0f;  // clip length, seconds
  float seed = 0.0f;    // 0..1 per character, so a crowd does not move as one
};
struct BonePose {
  Quat rotation = identityRotation();  // applied after the bone's own local rotation
  Vec3 offset{0.0f};                   // added to its local position
};
// The phase a clip's pose follows, 0..1: clip time over length (offset by the seed for the looping
// clips, which wrap), and the pose of one bone at a phase.
float posePhase(const PoseInput& in);
bool poseLoops(PoseClip clip);
BonePose poseAt(BoneName bone, PoseClip clip, float phase);
// The procedural pose of one bone.
BonePose poseBone(BoneName bone, const PoseInput& in);

// Every bone's pose of a clip at one phase, computed the first time a character needs it and then
// shared by every character that plays the clip at that phase. Phases are held to 1/kSteps of the
// clip, finer than a frame of any clip here.
class PoseTable {
 public:
  static constexpr int kSteps = 256;
  static constexpr int kSlots = 20;  // the six spine bones, then seven limb bones on either side
  // Every clip's steps, so that a Frame's index can key what others derive from it.
  static constexpr int kFrames = (int(PoseClip::UpperCut) + 1) * (kSteps + 1);
  struct Frame {
    BonePose bones[kSlots];
    std::uint32_t index = 0;  // 0..kFrames-1, one per clip and phase step
  };
  const Frame& at(const PoseInput& in);
  // The bone's place in a Frame; -1 for Bone::None and for a side that boneOf never gives.
  static int slotOf(BoneName b);

 private:
  std::vector<std::unique_ptr<Frame>> frames_;  // by clip and phase step, made on first use
};

}  // namespace bb
