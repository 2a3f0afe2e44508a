#include "flow/MenuManager.h"

namespace bb {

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
  levelcount_ = engine().prefs().getInt(kLevelKey);
  TutorialDelay();
  shared().MenuManager.StartGameBool = false;
}

void MenuManager::onUpdate() {
  if (levelcount_ == 0) {
    levelcount_ = 1;
  }
  if (Text* t = LevelText.get()) {
    t->text = std::to_string(levelcount_);
  }
  const auto& m = shared().MenuManager;
  vibOn.setActive(m.vibrat == 0);
  vibOff.setActive(m.vibrat != 0);
  volumeOn.setActive(m.soundon == 0);
  volumeOff.setActive(m.soundon != 0);
}

void MenuManager::Play() {
  shared().EnemyAI.enemyjump = true;
  engine().setTimeScale(1.0f);
  NameAnim.call([](Animator& a) { a.setBool("Name", true); });
  Tutorial.setActive(false);
  TutorialText.setActive(false);
  PlayDelay();
  shared().MenuManager.StartGameBool = true;
  SettingsButtonOn.setActive(false);
}

void MenuManager::Retry() {
  engine().setTimeScale(1.0f);
  engine().loadScene("Game");
  SharedState& s = shared();
  s.RingScript.GameOver = false;
  s.CharacterSpawn.i = 0;
  s.CharacterSpawn.setAll(false);
  s.DragAndShoot.Delay = false;
}

void MenuManager::NextLevel() {
  // Guard the counter against wrapping past the largest level a 32-bit store holds.
  if (levelcount_ < INT32_MAX) {
    ++levelcount_;
  }
  engine().setTimeScale(1.0f);
  engine().loadScene("Game");
  engine().prefs().setInt(kLevelKey, levelcount_);
  SharedState& s = shared();
  s.CharacterSpawn.i = 0;
  s.CharacterSpawn.setAll(false);
  s.DragAndShoot.Delay = false;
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

void MenuManager::VolumeOn() {
  shared().MenuManager.soundon = 1;
  volumeOn.setActive(false);
  volumeOff.setActive(true);
}

void MenuManager::VolumeOff() {
  shared().MenuManager.soundon = 0;
  volumeOn.setActive(true);
  volumeOff.setActive(false);
}

void MenuManager::VibrationOn() {
  vibOn.setActive(false);
  vibOff.setActive(true);
  shared().MenuManager.vibrat = 1;
}

void MenuManager::VibrationOff() {
  shared().MenuManager.vibrat = 0;
  vibOn.setActive(true);
  vibOff.setActive(false);
}

Routine MenuManager::TutorialDelay() {
  Tutorial.setActive(true);
  TutorialText.setActive(true);
  co_await wait(1.18);
}

Routine MenuManager::PlayDelay() {
  co_await wait(1.0);
  LevelCount.setActive(true);
}

}  // namespace bb
