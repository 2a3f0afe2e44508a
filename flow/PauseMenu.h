#pragma once
// The pause during play: a button on the play screen freezes the game (the engine's pause) and shows
// a panel with Resume, Retry, the sound and vibration toggles and the two volumes. Retry and the toggles are the
// menu's own operations, bound to the panel's buttons as the start screen binds them; this behaviour
// only freezes, thaws and keeps the panel's icons in step with the settings.
#include "flow/GameBehaviour.h"

namespace bb {

class PauseMenu : public GameBehaviour {
 public:
  PauseMenu();
  std::string typeName() const override { return "PauseMenu"; }

  EntityRef PauseButton;  // shown while the level is in play
  EntityRef PausePanel;
  // The panel's own icons, one of each pair shown as the settings stand (as the menu's are).
  EntityRef pauseVolumeOff;
  EntityRef pauseVolumeOn;
  EntityRef pauseVibOff;
  EntityRef pauseVibOn;

  void onUpdate() override;
  bool updatesWhilePaused() const override { return true; }

  void Pause();
  void Resume();
};

}  // namespace bb
