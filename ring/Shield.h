#pragma once
// A shield on a character, put there by a shield board: the next landed uppercut that would remove
// (or shrink) the character takes the shield instead (ring/Fighter.cpp). It rides with the character
// from the flight into the ring.
#include <cstdint>
#include <string>

#include "platform/Component.h"

namespace bb {

class Shield : public Component {
 public:
  Shield(int32_t hits, std::string kind) : hits(hits), kind(std::move(kind)) {}
  std::string typeName() const override { return "Shield"; }
  int32_t hits;      // uppercuts it still takes
  std::string kind;  // the board kind it came from, for the look and sound of its end
};

}  // namespace bb
