#pragma once
// The menu layer of the level scene: level counter, tutorial hint, sound and vibration settings, and
// the operations the scene binds to buttons (Play, Retry, NextLevel, Settings, ...).
#include "flow/GameBehaviour.h"
#include "flow/Progress.h"
#include "platform/Animator.h"
#include "platform/UI.h"

namespace bb {

// A setting's pair of icons, one shown as it stands: `on`, the button that switches it on, while the
// setting is off (0), else `off`.
void showSetting(int32_t value, const EntityRef& on, const EntityRef& off);

class MenuManager : public GameBehaviour {
 public:
  MenuManager();
  std::string typeName() const override { return "MenuManager"; }

  // Scene references, in declared order.
  EntityRef SettingsPanel;
  EntityRef SettingsButtonOff;
  EntityRef SettingsButtonOn;
  EntityRef volumeOff;
  EntityRef volumeOn;
  EntityRef vibOff;
  EntityRef vibOn;
  EntityRef LevelCount;
  EntityRef Tutorial;
  EntityRef TutorialText;
  Ref<Animator> NameAnim;
  Ref<Text> LevelText;
  EntityRef StartObj;

  // Set by the content: how long the tutorial hint waits, and the level counter after Play.
  double tutorialWait = 0.0;
  double levelCountWait = 0.0;

  void onStart() override;
  void onUpdate() override;

  // Operations bound to buttons.
  void Play();
  void Retry();
  void NextLevel();
  void Settings();
  void SettingsClose();
  void VolumeOn();
  void VolumeOff();
  void VibrationOn();
  void VibrationOff();

  Routine TutorialDelay();
  Routine PlayDelay();

  int levelcount() const { return levelcount_; }
  static constexpr const char* kLevelKey = kLevelCountKey;

 private:
  void setSound(int32_t value);
  void setVibration(int32_t value);
  int32_t levelcount_ = 1;
};

}  // namespace bb
