#include "flow/PauseMenu.h"

#include "flow/MenuManager.h"

namespace bb {

PauseMenu::PauseMenu() {
  bindOperation("Pause", [this] { Pause(); });
  bindOperation("Resume", [this] { Resume(); });
}

void PauseMenu::onUpdate() {
  const bool isPaused = paused();
  // In play means Play was pressed and no outcome has come; the button sits on the play overlay,
  // which the level's end takes away.
  PauseButton.setActive(shared().MenuManager.StartGameBool && !isPaused);
  PausePanel.setActive(isPaused);
  const auto& m = shared().MenuManager;
  showSetting(m.vibrat, pauseVibOn, pauseVibOff);
  showSetting(m.soundon, pauseVolumeOn, pauseVolumeOff);
}

void PauseMenu::Pause() {
  if (paused()) {
    return;
  }
  setPaused(true);
  PauseButton.setActive(false);
  PausePanel.setActive(true);
}

void PauseMenu::Resume() {
  setPaused(false);
  PausePanel.setActive(false);
}

}  // namespace bb
