#pragma once
// Watches the crowds from frame to frame for the client's looks and sounds, without touching them.
// A crowd is a leader (a root character tagged "Player", "Player2", "Enemy" or "Enemy2": the launch
// character on its pad or the flying one) with every character riding on it, nested or not. What
// happened since the last look is read from the crowd itself, so it shows what the game really did:
// in flight, a crowd that grows was doubled at a gate; a leader whose scale grows was enlarged; one
// whose animator "Speed" rises was powered up. A leader seen for the first time only takes stock.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/Engine.h"

namespace bb {

// The number of characters in the crowd led by `leader`: itself and every character riding on it.
int crowdSize(const Entity& leader);

struct Crowd {
  const Entity* leader = nullptr;
  bool player = true;   // the player's side, else the enemy's
  bool flying = false;  // past the first trampoline ("Player2", "Enemy2")
  int count = 1;
};

struct CrowdEvent {
  enum class Kind : std::uint8_t { Doubled, Big, Power };
  Kind kind = Kind::Doubled;
  bool player = true;
  Vec3 position{0.0f};  // the leader's, where the effect happened
  int added = 0;        // Doubled: the characters it gained
  int count = 0;        // the crowd's size after it
};

class CrowdWatch {
 public:
  // Takes the crowds of this frame; events() then holds what happened since the previous call.
  void observe(const Scene& scene);
  const std::vector<Crowd>& crowds() const { return crowds_; }
  const std::vector<CrowdEvent>& events() const { return events_; }

 private:
  struct Memory {
    int count = 0;
    float scale = 1.0f, speed = 0.0f;
    bool flying = false;
    uint64_t seen = 0;
  };
  std::unordered_map<uint64_t, Memory> memory_;  // by leader serial
  std::vector<Crowd> crowds_;
  std::vector<CrowdEvent> events_;
  uint64_t frame_ = 0;
};

}  // namespace bb
