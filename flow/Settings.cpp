/*
 * Reads the stored integers into the run's settings, and separately switches the texts on screen
 * to one entry of the language table. Loading changes no text, and it can leave language at
 * kFollowSystem (-1), which useLanguage would clamp to entry 0.
 */
#include "flow/Settings.h"

#include <algorithm>

#include "platform/RunState.h"
#include "platform/UI.h"

namespace bb {

void PlayerSettings::load(const Prefs& prefs, bool systemReducedMotion, int languageCount) {
  auto read = [&](const char* key, int fallback, int lo, int hi) {
    return prefs.hasKey(key) ? std::clamp(prefs.getInt(key), lo, hi) : fallback;
  };
  // An index outside the table falls back to kFollowSystem instead of being clamped: with 5
  // languages, a stored 7 reads as -1, not 4.
  language = prefs.hasKey(kLanguageKey) && prefs.getInt(kLanguageKey) >= 0 && prefs.getInt(kLanguageKey) < languageCount
                 ? prefs.getInt(kLanguageKey)
                 : kFollowSystem;
  colourSafe = read(kColoursKey, 0, 0, 1) != 0;
  reducedMotion = read(kMotionKey, systemReducedMotion ? 1 : 0, 0, 1) != 0;
  musicVolume = read(kMusicKey, musicVolume, 0, 100);
  effectsVolume = read(kEffectsKey, effectsVolume, 0, 100);
  textScale = read(kTextScaleKey, textScale, kTextScales[0], kTextScales[std::size(kTextScales) - 1]);
}

void useLanguage(Engine& engine, std::span<const LanguageEntry> languages, int index) {
  if (languages.empty()) {
    return;
  }
  const LanguageEntry& l = languages[std::clamp(index, 0, int(languages.size()) - 1)];
  Translation& t = stateOf<Translation>(engine);
  t.code = std::string(l.code);
  t.catalogue = Catalogue::parse(l.po);
  // Comes last because it translates with the catalogue just parsed.
  translateTexts(sceneOf(engine), t.catalogue);
}

}  // namespace bb
