#pragma once
// Whole-string number parsing that reads the same on every toolchain: the whole text must be the
// number, in the "C" form (no leading spaces, no '+', no hex), or it is refused. Integers go through
// std::from_chars; floating point too where the library has it, else through parseFloating below,
// which keeps from_chars' rules on top of strtod (the web toolchain's libc++ has no floating-point
// from_chars).
#include <charconv>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace bb {

// strtod under from_chars' rules; also compiled on the desktop so its tests run there.
bool parseFloating(std::string_view text, double& out);

template <class T>
bool parseNumber(std::string_view text, T& out) {
  if constexpr (std::is_floating_point_v<T>) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
#else
    double d = 0.0;
    if (!parseFloating(text, d)) return false;
    out = T(d);
    return true;
#endif
  } else {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
  }
}

}  // namespace bb
