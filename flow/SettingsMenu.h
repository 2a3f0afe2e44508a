#pragma once
// The settings panel's own rows beyond sound and vibration: each button steps its setting, the
// change is kept in the preferences at once and the row shows the value.
#include <span>

#include "flow/GameBehaviour.h"
#include "flow/Settings.h"
#include "platform/UI.h"

namespace bb {

class SettingsMenu : public GameBehaviour {
 public:
  SettingsMenu();
  std::string typeName() const override { return "SettingsMenu"; }

  std::span<const LanguageEntry> languages;  // the game's table, English first
  Ref<Text> languageValue;
  Ref<Text> coloursValue;
  Ref<Text> motionValue;
  Ref<Text> textSizeValue;
  Ref<Slider> musicValue;
  Ref<Slider> effectsValue;
  Ref<Slider> pauseMusicValue;  // the pause panel's own levels of the same volumes
  Ref<Slider> pauseEffectsValue;

  void onStart() override;

  // Operations bound to buttons.
  void Language();  // the next language of the table
  void Colours();
  void Motion();
  void TextSize();
  void MusicDown();
  void MusicUp();
  void EffectsDown();
  void EffectsUp();

 private:
  PlayerSettings& settings() const;
  void keep(const char* key, int value);
  void stepVolume(int& volume, int direction, const char* key);
  void show();
};

}  // namespace bb
