#include "flow/PauseMenu.h"

namespace bb {

namespace {
void show(const EntityRef& r, bool v) {
  if (Entity* e = r.get()) {
    e->setActive(v);
  }
}
}  // namespace

PauseMenu::PauseMenu() {
  bindOperation("Pause", [this] { Pause(); });
  bindOperation("Resume", [this] { Resume(); });
}

void PauseMenu::onUpdate() {
  const bool paused = engine().paused();
  // In play means Play was pressed and no outcome has come; the button sits on the play overlay,
  // which the level's end takes away.
  show(PauseButton, shared().MenuManager.StartGameBool && !paused);
  show(PausePanel, paused);
  const auto& m = shared().MenuManager;
  show(pauseVibOn, m.vibrat == 0);
  show(pauseVibOff, m.vibrat != 0);
  show(pauseVolumeOn, m.soundon == 0);
  show(pauseVolumeOff, m.soundon != 0);
}

void PauseMenu::Pause() {
  if (engine().paused()) {
    return;
  }
  engine().setPaused(true);
  show(PauseButton, false);
  show(PausePanel, true);
}

void PauseMenu::Resume() {
  engine().setPaused(false);
  show(PausePanel, false);
}

}  // namespace bb
