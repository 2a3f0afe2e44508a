// Any bytes as a scenario: the parser either returns commands whose times are in range, or an error
// that names the file and line and shows nothing unprintable.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string error;
  const auto sc = bb::parseScenario(in, "fuzz.txt", error);
  if (sc) {
    for (const auto& c : sc->commands)
      if (!std::isfinite(c.at) || c.at < 0 || c.at > bb::kMaxSeconds || c.line < 1) __builtin_trap();
    return 0;
  }
  if (error.rfind("fuzz.txt:", 0) != 0) __builtin_trap();
  for (unsigned char ch : error)
    if (ch < 0x20 || ch == 0x7f) __builtin_trap();
  return 0;
}
