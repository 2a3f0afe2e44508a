/*
 * Shows the unlock track from the points and choices in the preferences, and writes the player's
 * picks back there. refresh alone fills the bar, texts and tiles; it runs at the start, on opening
 * the panel and after each pick, so a change of points made elsewhere shows at the next of these.
 */
#include "flow/LooksMenu.h"

#include <algorithm>

#include "platform/Catalogue.h"

namespace bb {

void LooksMenu::setTrack(std::span<const Reward> track) {
  // A span does not own its rewards: the caller's array must outlive this menu.
  track_ = track;
  bindOperation("Looks", [this] { Looks(); });
  bindOperation("LooksClose", [this] { LooksClose(); });
  for (int k = 0; k < int(track.size()); ++k) {
    // Operation names count from 1 and indices from 0, so ChooseLook1 calls ChooseLook(0).
    bindOperation("ChooseLook" + std::to_string(k + 1), [this, k] { ChooseLook(k); });
  }
}

void LooksMenu::onStart() { refresh(); }

void LooksMenu::onUpdate() { MenuButtons.setActive(!shared().MenuManager.StartGameBool); }

void LooksMenu::Looks() {
  StartObj.setActive(false);
  LooksPanel.setActive(true);
  refresh();
}

void LooksMenu::LooksClose() {
  StartObj.setActive(true);
  LooksPanel.setActive(false);
}

void LooksMenu::ChooseLook(int index) {
  toggleLook(prefs(), track_, index);
  refresh();
}

float LooksMenu::trackShare(std::span<const Reward> track, int32_t points) {
  const int earned = rewardsEarned(track, points);
  if (earned >= int(track.size())) {
    return 100.0f;
  }
  const int32_t from = earned > 0 ? track[size_t(earned - 1)].points : 0;
  const int32_t to = track[size_t(earned)].points;
  // With rewards at 10 and 30 points, 15 points have earned one, so the share is 100 * 5 / 20 =
  // 25. The max keeps the divisor from being 0 when neighbouring rewards cost the same.
  return 100.0f * float(points - from) / float(std::max(1, to - from));
}

void LooksMenu::refresh() {
  const Prefs& kept = prefs();
  const int32_t points = unlockPoints(kept);
  const int earned = rewardsEarned(track_, points);
  UnlockBar.call([&](Slider& s) { s.setValue(trackShare(track_, points)); });
  // Once all are earned there is no next reward, and track_[earned] would lie past the end; the
  // texts below test this first.
  const bool all = earned >= int(track_.size());
  if (Text* t = UnlockText.get()) {
    t->text =
        all ? std::to_string(points) : std::to_string(points) + " / " + std::to_string(track_[size_t(earned)].points);
  }
  if (Text* t = NextText.get()) {
    // The next reward's name, in the run's language.
    t->key = all ? "" : track_[size_t(earned)].name;
    t->text = all ? "" : std::string(runState<Translation>().tr(t->key));
  }
  for (size_t k = 0; k < tiles.size() && k < track_.size(); ++k) {
    const Tile& tile = tiles[k];
    const bool open = track_[k].points <= points;
    // chosenLook numbers rewards from 1, hence k + 1. A locked reward is never shown as chosen.
    const bool chosen = open && chosenLook(kept, track_, track_[k].slot) == int(k) + 1;
    tile.button.call([&](Button& b) { b.color = chosen ? chosenColour : open ? earnedColour : lockedColour; });
    tile.lock.setActive(!open);
    tile.swatch.setActive(open);
  }
}

}  // namespace bb
