#pragma once
// A string hash that also takes string_views, so that maps keyed by std::string are searched by
// view without building a string.
#include <cstddef>
#include <functional>
#include <string_view>

namespace bb {

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace bb
