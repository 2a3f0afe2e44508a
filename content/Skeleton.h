#pragma once
// The names of the characters' humanoid bones, for the templates that build them and the drawing
// that poses them: a prefix, then a side for a limb's bones, then the bone ("mixamorig:Hips",
// "mixamorig:LeftForeArm").
#include <string>
#include <string_view>

namespace bb::skeleton {

inline constexpr std::string_view kPrefix = "mixamorig:";
inline constexpr std::string_view kLeft = "Left", kRight = "Right";

inline constexpr std::string_view kHips = "Hips", kSpine = "Spine", kSpine1 = "Spine1", kSpine2 = "Spine2",
                                  kNeck = "Neck", kHead = "Head";
inline constexpr std::string_view kShoulder = "Shoulder", kArm = "Arm", kForeArm = "ForeArm", kHand = "Hand",
                                  kUpLeg = "UpLeg", kLeg = "Leg", kFoot = "Foot";
// In the drawing's order of bones: the spine from the hips up, then a limb's from the shoulder and
// the hip down.
inline constexpr std::string_view kSpineBones[] = {kHips, kSpine, kSpine1, kSpine2, kNeck, kHead};
inline constexpr std::string_view kLimbBones[] = {kShoulder, kArm, kForeArm, kHand, kUpLeg, kLeg, kFoot};

// A bone's entity name; `side` (kLeft or kRight) for a limb's bones, empty on the spine.
inline std::string boneName(std::string_view bone, std::string_view side = {}) {
  std::string name(kPrefix);
  name += side;
  name += bone;
  return name;
}

}  // namespace bb::skeleton
