#pragma once
#include <nlohmann/json.hpp>

#include "platform/Engine.h"

namespace bb {

// One JSON object: time, frame, scene, shared flags by owner and name, entities, UI state, haptics.
nlohmann::ordered_json dumpState(Engine& engine);

}  // namespace bb
