#pragma once
// A built-in player for --autoplay: presses Play, then keeps launching the launch character, and goes
// on to the next level (or retries) when a level ends. It plays by a skill level (content's
// AutoPlayTuning.h) and only through the pointer, from what a player sees: the character and its crowd
// on the pad, the boards and their kinds, and the arc while it drags.
#include <string_view>

#include "content/AutoPlayTuning.h"
#include "platform/Entity.h"
#include "platform/Scene.h"
#include "platform/Services.h"

namespace bb {

class Engine;

// The launch character when the launcher is open and it shows on screen, with its screen position;
// null otherwise. The built-in player and the keyboard both aim from there.
Entity* readyLauncher(Engine& engine, Vec2& screenPx);

class AutoPlayer {
 public:
  AutoPlayer(Engine& engine, uint64_t seed, const tuning::AutoPlaySkill& skill = defaultSkill());
  // The skill of that name (lazy, casual, expert); null when there is none.
  static const tuning::AutoPlaySkill* skillNamed(std::string_view name);
  static const tuning::AutoPlaySkill& defaultSkill() { return *skillNamed(tuning::kDefaultAutoPlaySkill); }
  // Called at the pointer stage of every frame.
  void pointerStage();

 private:
  void drag(double now);
  void letGo(double now);
  bool readyToLaunch(Entity& launcher, double now);
  // Where the arc should come down: the chosen board's centre (plus the skill's noise).
  Vec3 chooseAim();
  int crowdOn(const Entity& launcher) const;

  Engine& engine_;
  Random random_;
  const tuning::AutoPlaySkill& skill_;
  enum class Phase { Idle, Dragging } phase_ = Phase::Idle;
  double nextActionAt_ = 0.0;
  // The launch being prepared: its character, the crowd it waits for and since when that grew.
  EntityRef launcher_;
  int crowdWanted_ = 0;
  int crowdSeen_ = -1;
  double crowdGrewAt_ = 0.0;
  // The drag under way.
  EntityRef dragging_;
  Vec2 pressPx_{0.0f};
  Vec2 pull_{0.0f};  // where the thumb is heading, from the press
  Vec3 aim_{0.0f};
  double pressedAt_ = 0.0;
  double holdFor_ = 0.0;
};

}  // namespace bb
