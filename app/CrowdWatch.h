#pragma once
// Lists the crowds of a frame for the client's looks, without touching them. A crowd is a leader (a
// root character tagged "Player", "Player2", "Enemy" or "Enemy2": the launch character on its pad or
// the flying one) with every character riding on it, nested or not. What the boards did to a crowd
// is not guessed here: the behaviours report it as typed events (flow/EffectEvents.h).
#include <vector>

#include "platform/Entity.h"
#include "platform/Services.h"

namespace bb {

class Engine;
class Scene;

// The number of characters in the crowd led by `leader`: itself and every character riding on it.
int crowdSize(const Entity& leader);

struct Crowd {
  const Entity* leader = nullptr;
  bool player = true;   // the player's side, else the enemy's
  bool flying = false;  // past the first trampoline ("Player2", "Enemy2")
  int count = 1;
};

class CrowdWatch {
 public:
  // Takes the crowds of this frame.
  void observe(const Scene& scene);
  const std::vector<Crowd>& crowds() const { return crowds_; }

 private:
  std::vector<Crowd> crowds_;
};

}  // namespace bb
