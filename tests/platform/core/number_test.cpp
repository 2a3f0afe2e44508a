#include "platform/Number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace bb {
namespace {

// The strtod path must accept and refuse exactly what from_chars does, or a scenario that runs on
// the desktop would be refused in the browser (or the other way round).
TEST(Number, FloatingFallbackAgreesWithFromChars) {
  const char* cases[] = {"0",     "3.5", "-2.25", ".5",    "5.",  "1e3", "1E-2", "-0",  "007",
                         "inf",   "nan", "",      "-",     "+1",  " 1",  "1 ",   "1e",  "0x10",
                         "1.2.3", "abc", "--1",   "1e999", "12a", "e5",  "-.5",  "1e+2"};
  for (const char* c : cases) {
    std::string_view s(c);
    double a = 0.0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), a);
    const bool fromChars = ec == std::errc() && p == s.data() + s.size();
    double b = 0.0;
    const bool fallback = parseFloating(s, b);
    EXPECT_EQ(fromChars, fallback) << "'" << c << "'";
    if (fromChars && fallback && !std::isnan(a)) {
      EXPECT_EQ(a, b) << "'" << c << "'";
    }
  }
}

TEST(Number, WholeTextOnly) {
  int i = 0;
  EXPECT_TRUE(parseNumber("42", i));
  EXPECT_EQ(i, 42);
  EXPECT_FALSE(parseNumber("42x", i));
  EXPECT_FALSE(parseNumber("", i));
  uint64_t u = 0;
  EXPECT_FALSE(parseNumber("-1", u));
  double d = 0.0;
  EXPECT_TRUE(parseNumber("0.25", d));
  EXPECT_EQ(d, 0.25);
  EXPECT_FALSE(parseNumber("0.25 ", d));
}

}  // namespace
}  // namespace bb
