#pragma once
// A boss: an enemy character that stands through several landed uppercuts. It fights as every
// character of its side does (the ring arms it when it lands); the fighter family asks this
// component before it resolves a punch on it, in place of the big character's shrink. The last hit
// removes it as any punch removes a fighter: a death effect where it stood.
#include <cstdint>
#include <string>

#include "platform/Component.h"

namespace bb {

class BossHealth final : public Component {
 public:
  std::string typeName() const override { return "BossHealth"; }

  int hits = 1;  // landed uppercuts that remove it (content); fewer than 1 counts as 1

  // One landed uppercut: true while it still stands after it.
  bool takeHit();
  int taken() const { return taken_; }
  int left() const;
  // Health left, 1 when untouched, 0 at the removing hit.
  float fraction() const;

 private:
  int taken_ = 0;
};

}  // namespace bb
