// Which scene scale the player pinned: the command line over the preferences, and a bad
// preference named and left to the window.
#include "app/Client.h"

#include <gtest/gtest.h>

#include "platform/Prefs.h"

namespace bb {
namespace {

// Runs pinnedRenderScale over a table of cases, each pairing an optional command-line value with
// an optional stored preference and stating the scale and warning expected. An empty optional
// means that source was not set, which is not the same as a 0; an empty result means that no scale
// is pinned.
struct PinCase {
  const char* name;
  std::optional<float> option;  // --render-scale; 0 is auto
  std::optional<int> pref;      // RenderScale in the preferences
  std::optional<float> pinned;
  bool warned;
};

class RenderScalePin : public ::testing::TestWithParam<PinCase> {};

TEST_P(RenderScalePin, CommandLineThenPreferences) {
  const PinCase& c = GetParam();
  Prefs prefs;
  // Stored only when the case has one, so that an absent preference stays distinct from a stored
  // 0.
  if (c.pref) {
    prefs.setInt("RenderScale", *c.pref);
  }
  std::string warning;
  // Compared exactly, with no tolerance: a stored 70 must come out as the float 0.7f itself.
  EXPECT_EQ(pinnedRenderScale(c.option, prefs, warning), c.pinned);
  EXPECT_EQ(!warning.empty(), c.warned) << warning;
  if (c.warned) {
    // Each row that expects a warning must also set a preference, since it is dereferenced here.
    EXPECT_NE(warning.find("RenderScale is " + std::to_string(*c.pref)), std::string::npos) << warning;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RenderScalePin,
                         ::testing::Values(PinCase{"nothing_set", {}, {}, {}, false},
                                           PinCase{"preference", {}, 70, 0.7f, false},
                                           PinCase{"preference_full", {}, 100, 1.0f, false},
                                           PinCase{"preference_zero_is_auto", {}, 0, {}, false},
                                           PinCase{"option_over_preference", 0.85f, 60, 0.85f, false},
                                           PinCase{"option_auto_over_preference", 0.0f, 60, {}, false},
                                           PinCase{"preference_too_low", {}, 20, {}, true},
                                           PinCase{"preference_too_high", {}, 150, {}, true},
                                           PinCase{"preference_negative", {}, -70, {}, true}),
                         [](const ::testing::TestParamInfo<PinCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace bb
