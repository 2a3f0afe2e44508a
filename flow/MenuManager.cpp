/*
 * Turns the menu's button presses into changes of shared flags, preferences and what the scene
 * shows. A level waits with StartGameBool false until Play sets it and arms the enemy's launcher.
 * Retry and NextLevel both load the "Game" scene and reset the flags of the last round, while
 * onUpdate keeps the level number and the setting icons in step with their values.
 */
#include "flow/MenuManager.h"

#include "platform/Catalogue.h"
#include "platform/Locale.h"

namespace bb {

void showSetting(int32_t value, const EntityRef& on, const EntityRef& off) {
  on.setActive(value == 0);
  off.setActive(value != 0);
}

MenuManager::MenuManager() {
  bindOperation("Play", [this] { Play(); });
  bindOperation("Retry", [this] { Retry(); });
  bindOperation("NextLevel", [this] { NextLevel(); });
  bindOperation("Settings", [this] { Settings(); });
  bindOperation("SettingsClose", [this] { SettingsClose(); });
  bindOperation("VolumeOn", [this] { VolumeOn(); });
  bindOperation("VolumeOff", [this] { VolumeOff(); });
  bindOperation("VibrationOn", [this] { VibrationOn(); });
  bindOperation("VibrationOff", [this] { VibrationOff(); });
}

void MenuManager::onStart() {
  levelcount_ = prefs().getInt(kLevelKey);
  TutorialDelay();
  shared().MenuManager.StartGameBool = false;
}

void MenuManager::onUpdate() {
  if (levelcount_ == 0) {
    // A stored 0 is shown as level 1. Only the member changes here; NextLevel does the storing, so
    // the first value it stores after a 0 is 2.
    levelcount_ = 1;
  }
  if (Text* t = LevelText.get()) {
    t->text = formatNumber(levelcount_, runState<Translation>().code);
  }
  const auto& m = shared().MenuManager;
  showSetting(m.vibrat, vibOn, vibOff);
  showSetting(m.soundon, volumeOn, volumeOff);
}

void MenuManager::Play() {
  // EnemyAI::onStart clears this flag, so the enemy's launch check does not run until Play is
  // pressed.
  shared().EnemyAI.enemyjump = true;
  setTimeScale(1.0f);
  NameAnim.call([](Animator& a) { a.setBool("Name", true); });
  Tutorial.setActive(false);
  TutorialText.setActive(false);
  PlayDelay();
  shared().MenuManager.StartGameBool = true;
  SettingsButtonOn.setActive(false);
}

// Leaves DailyRun alone, so a retry within the daily level keeps its day; DailyLevel::Daily relies
// on that when it sets the day and then calls this.
void MenuManager::Retry() {
  setTimeScale(1.0f);
  loadScene("Game");
  SharedState& s = shared();
  // GameOver and the launch cycle live in the run's shared state, not in the scene, so they are
  // reset here along with the load.
  s.RingScript.GameOver = false;
  resetPlayerLaunchCycle(s);
}

void MenuManager::NextLevel() {
  // After the daily level the ladder goes on where the player left it: the counter is not raised.
  if (DailyRun& d = runState<DailyRun>(); d.day != 0) {
    // Day 0 means no daily run; it is cleared before Retry, which would otherwise carry the day
    // on.
    d.day = 0;
    Retry();
    return;
  }
  // Guard the counter against wrapping past the largest level a 32-bit store holds.
  if (levelcount_ < INT32_MAX) {
    ++levelcount_;
  }
  setTimeScale(1.0f);
  loadScene("Game");
  storeLevel(prefs(), levelcount_);
  SharedState& s = shared();
  resetPlayerLaunchCycle(s);
  s.RingScript.GameOver = false;
}

void MenuManager::Settings() {
  StartObj.setActive(false);
  SettingsPanel.setActive(true);
  SettingsButtonOff.setActive(true);
}

void MenuManager::SettingsClose() {
  StartObj.setActive(true);
  SettingsPanel.setActive(false);
  SettingsButtonOff.setActive(false);
}

void MenuManager::VolumeOn() { setSound(1); }
void MenuManager::VolumeOff() { setSound(0); }
void MenuManager::VibrationOn() { setVibration(1); }
void MenuManager::VibrationOff() { setVibration(0); }

void MenuManager::setSound(int32_t value) {
  shared().MenuManager.soundon = value;
  // onUpdate would do this too, but calling it here changes the icon at once.
  showSetting(value, volumeOn, volumeOff);
}

void MenuManager::setVibration(int32_t value) {
  shared().MenuManager.vibrat = value;
  showSetting(value, vibOn, vibOff);
}

Routine MenuManager::TutorialDelay() {
  Tutorial.setActive(true);
  TutorialText.setActive(true);
  co_await wait(tutorialWait);
}

Routine MenuManager::PlayDelay() {
  // Play does not wait for this: the counter appears levelCountWait seconds later, with play
  // already on.
  co_await wait(levelCountWait);
  LevelCount.setActive(true);
}

}  // namespace bb
