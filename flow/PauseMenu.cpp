#include "flow/PauseMenu.h"

namespace bb {

PauseMenu::PauseMenu() {
  bindOperation("Pause", [this] { Pause(); });
  bindOperation("Resume", [this] { Resume(); });
}

void PauseMenu::onUpdate() {
  const bool paused = engine().paused();
  // In play means Play was pressed and no outcome has come; the button sits on the play overlay,
  // which the level's end takes away.
  PauseButton.setActive(shared().MenuManager.StartGameBool && !paused);
  PausePanel.setActive(paused);
  const auto& m = shared().MenuManager;
  pauseVibOn.setActive(m.vibrat == 0);
  pauseVibOff.setActive(m.vibrat != 0);
  pauseVolumeOn.setActive(m.soundon == 0);
  pauseVolumeOff.setActive(m.soundon != 0);
}

void PauseMenu::Pause() {
  if (engine().paused()) {
    return;
  }
  engine().setPaused(true);
  PauseButton.setActive(false);
  PausePanel.setActive(true);
}

void PauseMenu::Resume() {
  engine().setPaused(false);
  PausePanel.setActive(false);
}

}  // namespace bb
