/*
 * Drives the daily level's button and stars, and the map of levels. Daily marks the run with
 * today's day and leaves the loading to MenuManager::Retry; its stars are repainted every frame.
 * The map has a fixed set of rows, which refresh fills with levels around the one reached each
 * time the panel opens.
 */
#include "flow/MetaScreens.h"

#include <algorithm>

#include "platform/Catalogue.h"
#include "platform/Locale.h"

namespace bb {

DailyLevel::DailyLevel() {
  bindOperation("Daily", [this] { Daily(); });
}

void DailyLevel::Daily() {
  DailyRun& d = runState<DailyRun>();
  if (d.today <= 0) {
    return;  // no date to play
  }
  // Set before Retry. A day other than 0 also tells MenuManager::NextLevel not to raise the level
  // counter.
  d.day = d.today;
  Menu.call([](MenuManager& m) { m.Retry(); });
}

void DailyLevel::onUpdate() {
  const DailyRun& d = runState<DailyRun>();
  const int best = dailyBest(prefs(), d.today);
  for (size_t k = 0; k < Stars.size(); ++k) {
    Stars[k].call([&](Panel& p) { p.color = int(k) < best ? litColour : unlitColour; });
  }
}

LevelMap::LevelMap() {
  bindOperation("Levels", [this] { Levels(); });
  bindOperation("LevelsClose", [this] { LevelsClose(); });
}

void LevelMap::Levels() {
  StartObj.setActive(false);
  LevelMapPanel.setActive(true);
  refresh();
}

void LevelMap::LevelsClose() {
  StartObj.setActive(true);
  LevelMapPanel.setActive(false);
}

int LevelMap::firstShown(int reached, int rows) {
  constexpr int kAhead = 2;  // levels shown past the one reached
  // With level 10 reached and 5 rows, top is 12 and the first level 12 - 5 + 1 = 8. With level 1
  // reached, top is raised to 5, so the rows start at 1. The 64-bit sum cannot overflow near
  // INT32_MAX.
  const int64_t top = std::max<int64_t>(int64_t(reached) + kAhead, rows);
  return int(std::max<int64_t>(1, std::min<int64_t>(top, INT32_MAX) - rows + 1));
}

int LevelMap::nextBoss(const std::function<bool(int)>& isBoss, int level, int ahead) {
  if (!isBoss) {
    return 0;
  }
  // Both ends are included, so `level` itself can be the answer; 0 means no boss in reach. A
  // 64-bit n can pass INT32_MAX and end the loop, where an int would overflow.
  for (int64_t n = level; n <= int64_t(level) + ahead && n <= INT32_MAX; ++n) {
    if (isBoss(int(n))) {
      return int(n);
    }
  }
  return 0;
}

void LevelMap::refresh() {
  const Prefs& kept = prefs();
  const int reached = levelReached(kept);
  const int first = firstShown(reached, int(rows.size()));
  for (size_t k = 0; k < rows.size(); ++k) {
    const Row& r = rows[k];
    // Rows run from the highest level down: with first 8 and 5 rows, row 0 shows 12 and row 4
    // shows 8.
    const int64_t level = int64_t(first) + int64_t(rows.size() - 1 - k);
    if (level > INT32_MAX) {
      r.row.setActive(false);
      continue;
    }
    r.row.setActive(true);
    const int n = int(level);
    const int stars = bestStars(kept, n);
    const bool ahead = n > reached;
    r.face.call([&](Panel& p) { p.color = n == reached ? currentColour : ahead ? aheadColour : reachedColour; });
    if (Text* t = r.number.get()) {
      t->text = formatNumber(n, runState<Translation>().code);
    }
    for (size_t s = 0; s < r.stars.size(); ++s) {
      r.stars[s].call([&](Panel& p) { p.color = int(s) < stars ? litColour : unlitColour; });
      // Levels past the one reached hide their stars and show the lock instead.
      r.stars[s].call([&](Panel& p) { p.entity().setActive(!ahead); });
    }
    r.boss.setActive(isBoss && isBoss(n));
    r.lock.setActive(ahead);
  }
  if (Text* t = NextBossText.get()) {
    const int boss = nextBoss(isBoss, reached);
    t->text = boss > 0 ? formatNumber(boss, runState<Translation>().code) : "-";
  }
}

}  // namespace bb
