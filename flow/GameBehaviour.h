#pragma once
// Base of the game's behaviours: the engine's Behaviour plus the run's shared flags.
#include "flow/SharedState.h"
#include "platform/Engine.h"

namespace bb {

class GameBehaviour : public Behaviour {
 protected:
  SharedState& shared() const { return engine().state<SharedState>(); }
  // Sets a bool animator parameter on the active entity of that name, when both are there.
  void setBoolOn(std::string_view entityName, std::string_view param, bool v) const;
};

}  // namespace bb
