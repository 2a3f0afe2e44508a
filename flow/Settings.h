#pragma once
// The player's own settings beyond sound and vibration: language, colours, motion, the two volumes
// and the text size. Kept in the preferences as integers and held for the run as the engine's state
// (`engine.state<PlayerSettings>()`), which the drawing, the sound and the camera read.
#include <cstdint>
#include <span>

#include "platform/Catalogue.h"
#include "platform/Prefs.h"

namespace bb {

class Engine;

struct PlayerSettings {
  // The language's place in the game's table; kFollowSystem until the player picks one.
  static constexpr int kFollowSystem = -1;
  int language = kFollowSystem;
  bool colourSafe = false;  // the blue and orange sides, told apart under every common colour blindness
  // The one switch for calm screens: no camera moves, shake or hit-stop, gentler effects. Everything
  // that moves the view for effect reads it here.
  bool reducedMotion = false;
  int musicVolume = 70;    // percent
  int effectsVolume = 90;  // percent
  int textScale = 100;     // percent

  static constexpr int kVolumeStep = 10;
  static constexpr int kTextScales[] = {100, 125, 150};

  static constexpr const char* kLanguageKey = "Language";
  static constexpr const char* kColoursKey = "ColourSafe";
  static constexpr const char* kMotionKey = "ReducedMotion";
  static constexpr const char* kMusicKey = "MusicVolume";
  static constexpr const char* kEffectsKey = "EffectsVolume";
  static constexpr const char* kTextScaleKey = "TextScale";

  // Reads what the preferences hold; an absent key keeps the default (reduced motion: what the
  // system asks for), a value out of range reads as the nearest allowed one.
  void load(const Prefs& prefs, bool systemReducedMotion, int languageCount);
};

// Shows the run's texts in `languages[index]`: the engine's Translation, and every text of the
// scene translated anew.
void useLanguage(Engine& engine, std::span<const LanguageEntry> languages, int index);

}  // namespace bb
