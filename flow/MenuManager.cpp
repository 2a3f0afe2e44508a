#include "flow/MenuManager.h"

namespace bb {

namespace {
void show(const EntityRef& r, bool v) {
  if (Entity* e = r.get()) {
    e->setActive(v);
  }
}
}  // namespace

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
  show(vibOn, m.vibrat == 0);
  show(vibOff, m.vibrat != 0);
  show(volumeOn, m.soundon == 0);
  show(volumeOff, m.soundon != 0);
}

void MenuManager::Play() {
  shared().EnemyAI.enemyjump = true;
  engine().setTimeScale(1.0f);
  NameAnim.call([](Animator& a) { a.setBool("Name", true); });
  show(Tutorial, false);
  show(TutorialText, false);
  PlayDelay();
  shared().MenuManager.StartGameBool = true;
  show(SettingsButtonOn, false);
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
  show(StartObj, false);
  show(SettingsPanel, true);
  show(SettingsButtonOff, true);
}

void MenuManager::SettingsClose() {
  show(StartObj, true);
  show(SettingsPanel, false);
  show(SettingsButtonOff, false);
}

void MenuManager::VolumeOn() {
  shared().MenuManager.soundon = 1;
  show(volumeOn, false);
  show(volumeOff, true);
}

void MenuManager::VolumeOff() {
  shared().MenuManager.soundon = 0;
  show(volumeOn, true);
  show(volumeOff, false);
}

void MenuManager::VibrationOn() {
  show(vibOn, false);
  show(vibOff, true);
  shared().MenuManager.vibrat = 1;
}

void MenuManager::VibrationOff() {
  shared().MenuManager.vibrat = 0;
  show(vibOn, true);
  show(vibOff, false);
}

Routine MenuManager::TutorialDelay() {
  show(Tutorial, true);
  show(TutorialText, true);
  co_await wait(1.18);
}

Routine MenuManager::PlayDelay() {
  co_await wait(1.0);
  show(LevelCount, true);
}

}  // namespace bb
