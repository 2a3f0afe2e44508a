/*
 * Each button's operation changes the run's PlayerSettings in place, then goes through keep(),
 * which writes that one key and redraws the rows with show(). The rows are drawn from the run's
 * state, not from the preferences, so they show the new value even when the write fails. A
 * language change must also replace the Translation before keep(), because show() takes its
 * captions from it.
 */
#include "flow/SettingsMenu.h"

#include <algorithm>
#include <string>

#include "platform/Locale.h"

namespace bb {

PlayerSettings& SettingsMenu::settings() const { return runState<PlayerSettings>(); }

SettingsMenu::SettingsMenu() {
  bindOperation("Language", [this] { Language(); });
  bindOperation("Colours", [this] { Colours(); });
  bindOperation("Motion", [this] { Motion(); });
  bindOperation("TextSize", [this] { TextSize(); });
  bindOperation("MusicDown", [this] { MusicDown(); });
  bindOperation("MusicUp", [this] { MusicUp(); });
  bindOperation("EffectsDown", [this] { EffectsDown(); });
  bindOperation("EffectsUp", [this] { EffectsUp(); });
}

void SettingsMenu::onStart() { show(); }

void SettingsMenu::keep(const char* key, int value) {
  // A failed write is reported by the store; the setting still holds for this run.
  prefs().setInt(key, value);
  // Redraws all the rows, not just the changed one, since a new language alters the other captions
  // too.
  show();
}

void SettingsMenu::Language() {
  if (languages.empty()) {
    return;
  }
  PlayerSettings& s = settings();
  // The search goes by the code in use, because s.language may still be kFollowSystem. With the
  // third of four languages showing, now is 2 and the press gives 3; the next press wraps to 0. A
  // code missing from the table counts as entry 0.
  int now = 0;
  for (size_t i = 0; i < languages.size(); ++i) {
    if (languages[i].code == runState<Translation>().code) {
      now = int(i);
    }
  }
  s.language = (now + 1) % int(languages.size());
  useLanguage(engine(), languages, s.language);
  keep(PlayerSettings::kLanguageKey, s.language);
}

void SettingsMenu::Colours() {
  settings().colourSafe = !settings().colourSafe;
  keep(PlayerSettings::kColoursKey, settings().colourSafe ? 1 : 0);
}

void SettingsMenu::Motion() {
  settings().reducedMotion = !settings().reducedMotion;
  keep(PlayerSettings::kMotionKey, settings().reducedMotion ? 1 : 0);
}

void SettingsMenu::TextSize() {
  PlayerSettings& s = settings();
  const auto* at =
      std::find(std::begin(PlayerSettings::kTextScales), std::end(PlayerSettings::kTextScales), s.textScale);
  // Steps 100, 125, 150 and back to 100. A size between the steps, such as a stored 110, is not
  // found and also goes to 100.
  s.textScale = at == std::end(PlayerSettings::kTextScales) || at + 1 == std::end(PlayerSettings::kTextScales)
                    ? PlayerSettings::kTextScales[0]
                    : *(at + 1);
  keep(PlayerSettings::kTextScaleKey, s.textScale);
}

void SettingsMenu::MusicDown() { stepVolume(settings().musicVolume, -1, PlayerSettings::kMusicKey); }
void SettingsMenu::MusicUp() { stepVolume(settings().musicVolume, 1, PlayerSettings::kMusicKey); }
void SettingsMenu::EffectsDown() { stepVolume(settings().effectsVolume, -1, PlayerSettings::kEffectsKey); }
void SettingsMenu::EffectsUp() { stepVolume(settings().effectsVolume, 1, PlayerSettings::kEffectsKey); }

// volume refers to the live setting itself, so the clamped result takes effect before it is
// stored: 95 stepped up gives 100, and 5 stepped down gives 0.
void SettingsMenu::stepVolume(int& volume, int direction, const char* key) {
  volume = std::clamp(volume + direction * PlayerSettings::kVolumeStep, 0, 100);
  keep(key, volume);
}

void SettingsMenu::show() {
  const PlayerSettings& s = settings();
  const Translation& t = runState<Translation>();
  // Sets the key together with its translation so the two stay matched; a reference that resolves
  // to nothing is skipped.
  auto caption = [&](const Ref<Text>& ref, const char* key) {
    if (Text* text = ref.get()) {
      text->key = key;
      text->text = std::string(t.tr(key));
    }
  };
  caption(coloursValue, s.colourSafe ? N_("COLOUR-BLIND") : N_("STANDARD"));
  caption(motionValue, s.reducedMotion ? N_("ON") : N_("OFF"));
  if (Text* text = textSizeValue.get()) {
    text->text = formatPercent(s.textScale, t.code);
  }
  if (Text* text = languageValue.get()) {
    // When no entry has the current code, the row keeps the text it had.
    for (const LanguageEntry& l : languages) {
      if (l.code == t.code) {
        text->text = std::string(l.name);
      }
    }
  }
  // The settings panel and the pause panel each have a slider for the same volume, and both are
  // set here so they agree whichever one is opened.
  for (const Ref<Slider>* level : {&musicValue, &pauseMusicValue}) {
    if (Slider* m = level->get()) {
      m->setValue(float(s.musicVolume));
    }
  }
  for (const Ref<Slider>* level : {&effectsValue, &pauseEffectsValue}) {
    if (Slider* m = level->get()) {
      m->setValue(float(s.effectsVolume));
    }
  }
}

}  // namespace bb
