#include "ring/RingBar.h"

#include <algorithm>

#include "flow/Outcome.h"

namespace bb {

namespace {
void setActive(const EntityRef& r, bool v) {
  if (Entity* e = r.get()) {
    e->setActive(v);
  }
}
}  // namespace

void RingBar::onStart() {
  if (Slider* red = RedBar.get()) {
    red->setValue(float(kırmızıcan));
  }
  if (Slider* blue = BlueBar.get()) {
    blue->setValue(float(mavıcan));
  }
  shared().RingBar.barboolhavaifısek = false;
  shared().RingBar.fisek = true;
  LevelOutcome& o = engine().state<LevelOutcome>();
  o.decided = false;
  o.winner.clear();
  o.time = 0.0;
  o.playerLanded = 0;
  o.enemyLanded = 0;
}

void RingBar::traceStep(const char* side) const {
  if (engine().trace().enabled()) {
    engine().trace().event("bar", {{"side", side}, {"blue", mavıcan}, {"red", kırmızıcan}});
  }
}

void RingBar::recordOutcome(const char* winner) {
  LevelOutcome& o = engine().state<LevelOutcome>();
  if (o.decided) {
    return;
  }
  o.decided = true;
  o.winner = winner;
  o.time = engine().time().time;
  ++o.levelsPlayed;
  if (engine().trace().enabled()) {
    engine().trace().event("outcome", {{"winner", winner}});
  }
}

void RingBar::levelEnds() {
  shared().MenuManager.StartGameBool = false;
  setActive(CloseDragPanel, false);
  setActive(StartObj, false);
}

void RingBar::onUpdate() {
  RingBarShared& s = shared().RingBar;
  const float t = std::clamp(smoothing * deltaTime(), 0.0f, 1.0f);
  if (Slider* blue = BlueBar.get()) {
    const float v = blue->value();
    blue->setValue(v + (float(mavıcan) - v) * t);
  }
  if (Slider* red = RedBar.get()) {
    const float v = red->value();
    red->setValue(v + (float(kırmızıcan) - v) * t);
  }
  if (s.Barboolenemy) {
    mavıcan -= damage;
    kırmızıcan += damage;
    s.Barboolenemy = false;
    traceStep("enemy");
  }
  if (s.Barboolchar) {
    mavıcan += damage;
    kırmızıcan -= damage;
    s.Barboolchar = false;
    traceStep("player");
  }
  if (!s.barboolhavaifısek && s.fisek) {
    Havaifısekmavi.call([](ParticleEffect& p) { p.stop(); });
    Firildak.call([](ParticleEffect& p) { p.stop(); });
    s.fisek = false;
  }
  if (s.barboolhavaifısek && !s.fisek) {
    Havaifısekmavi.call([](ParticleEffect& p) { p.play(); });
    Firildak.call([](ParticleEffect& p) { p.play(); });
    s.fisek = true;
  }
  // No latch: every frame at the end starts one more sequence (they repeat what the first did).
  if (const Slider* red = RedBar.get(); red && red->value() == kBarEnd) {
    recordOutcome("enemy");
    GameOver();
    levelEnds();
  }
  if (const Slider* blue = BlueBar.get(); blue && blue->value() == kBarEnd) {
    recordOutcome("player");
    NextLevel();
    shared().RingScript.GameOver = true;
    levelEnds();
  }
}

Routine RingBar::GameOver() {
  setActive(Camera, false);
  setActive(CameraAnimWin, true);
  co_await wait(kLossPanelDelay);
  setActive(GameOverPanel, true);
}

Routine RingBar::NextLevel() {
  setActive(Konfeti, true);
  setActive(Konfeti2, true);
  setActive(Konfeti3, true);
  co_await wait(kWinCameraDelay);
  setActive(Camera, false);
  setActive(CameraAnimWin, true);
  co_await wait(kWinPanelDelay);
  setActive(NextLevelPanel, true);
  co_await wait(kWinTail);
}

}  // namespace bb
