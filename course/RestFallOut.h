#pragma once
// The safety net for every place a launched player character can come to rest short of the ring
// (the pad's front edge after a weak hop, the heads of fighters that stand still, whatever the
// course grows next): once the character, having lost its launcher, has been still for
// `restSeconds` without reaching the ring, it counts as fallen out, with exactly the handling of a
// fall-out zone (Destroyer::fallOut): it goes and the player's launch cycle starts over, so a next
// launch always comes.
//
// It rides on the player's launch character and watches only while that is tagged "Player2": the
// ring makes a landed one a fighter at its first touch, so a "Player2" has never touched the ring.
// `restSeconds` is longer than a board's retirement, so a board that retires under a character
// still decides first. Once the character has landed (tagged "PlayerFighter") the watch goes.
#include "flow/GameBehaviour.h"

namespace bb {

class RestFallOut : public GameBehaviour {
 public:
  std::string typeName() const override { return "RestFallOut"; }

  // Editor-set (content tuning).
  float restSpeed = 0.25f;   // world units per second; slower counts as still
  float restSeconds = 2.0f;  // of scaled game time

  // Every frame: counts the time the launched character has been still, and lets it fall out.
  void onUpdate() override;

  float stillFor() const { return still_; }

 private:
  float still_ = 0.0f;
};

}  // namespace bb
