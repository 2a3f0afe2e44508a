#pragma once
#include <nlohmann/json_fwd.hpp>

namespace bb {

class Engine;

// One JSON object: time, frame, scene, shared flags by owner and name, entities, UI state, haptics.
nlohmann::ordered_json dumpState(Engine& engine);

}  // namespace bb
