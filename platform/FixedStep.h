#pragma once
// The simulation's fixed step: the frame loop's accumulator, physics and navigation all advance by
// it, and frame time inside physics hooks is this step.
namespace bb {

inline constexpr double kFixedStepSeconds = 0.02;  // the accumulator counts in double
inline constexpr float kFixedStep = static_cast<float>(kFixedStepSeconds);
static_assert(kFixedStep == 0.02f, "the float step must be the float nearest to the double one");

}  // namespace bb
