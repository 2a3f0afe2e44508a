/*
 * Follows one level frame by frame, keeping the lowest blue value in the shared LevelScore, and
 * scores the level once when the outcome goes to the player. onStart has to reset that score
 * first, because its won flag is what stops later updates.
 */
#include "ring/WinStars.h"

#include <algorithm>

#include "flow/Outcome.h"
#include "flow/Progress.h"
#include "platform/Services.h"

namespace bb {

// Both limits are inclusive: with the defaults, 40 blue in 45 s gives 3.
int starsFor(const StarRule& rule, int32_t lowestBlue, double seconds) {
  return 1 + (lowestBlue >= rule.holdBlue ? 1 : 0) + (seconds <= rule.fastSeconds ? 1 : 0);
}

void WinStars::onStart() {
  runState<LevelScore>() = LevelScore{};
  playStarted_ = -1.0;
  for (const Ref<Panel>& s : Stars) {
    s.call([&](Panel& p) { p.color = unlitColour; });
  }
}

void WinStars::onUpdate() {
  LevelScore& s = runState<LevelScore>();
  const RingBar* bar = Bar.get();
  if (s.won || !bar) {
    return;
  }
  if (playStarted_ < 0.0 && shared().MenuManager.StartGameBool) {
    playStarted_ = gameTime().time;
  }
  s.lowestBlue = std::min(s.lowestBlue, bar->mavıcan);
  const LevelOutcome& o = runState<LevelOutcome>();
  if (o.decided && o.winner == "player") {
    score();
  }
}

void WinStars::score() {
  LevelScore& s = runState<LevelScore>();
  s.won = true;
  // If Play was never seen, the -1 mark becomes 0.
  s.seconds = gameTime().time - std::max(0.0, playStarted_);
  s.stars = starsFor(rule, s.lowestBlue, s.seconds);
  Prefs& kept = prefs();
  const int day = runState<DailyRun>().day;
  const int level = Menu ? Menu->levelcount() : 1;
  // Read before recording, or the win would be compared with itself.
  const int before = day != 0 ? dailyBest(kept, day) : bestStars(kept, level);
  if (day != 0) {
    recordDaily(kept, day, s.stars);
  } else {
    recordStars(kept, level, s.stars);
  }
  s.newBest = s.stars > before;
  s.best = std::max(before, s.stars);
  for (size_t k = 0; k < Stars.size(); ++k) {
    Stars[k].call([&](Panel& p) { p.color = int(k) < s.stars ? litColour : unlitColour; });
  }
  NewBest.setActive(s.newBest);
}

}  // namespace bb
