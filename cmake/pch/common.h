// Library headers nearly every file of the game includes, precompiled once per build (see
// cmake/Precompiled.cmake). Only outside headers belong here, so that editing the game's own headers
// never rebuilds the precompiled one.
#pragma GCC system_header
#define GLM_FORCE_SILENT_WARNINGS
#include <algorithm>
#include <any>
#include <array>
#include <cmath>
#include <coroutine>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>
