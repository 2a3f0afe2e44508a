/*
 * Turns the bar requests raised by fighters into points moved between the two sides, lets the
 * sliders glide after those points and ends the level when one reads full. Fighters set flags in
 * the shared state and onUpdate consumes them. The end checks read the sliders, not the points, so
 * the level ends some frames after the points reach 100.
 */
#include "ring/RingBar.h"

#include <algorithm>

#include "flow/Outcome.h"
#include "platform/Services.h"

namespace bb {

void RingBar::onStart() {
  if (Slider* red = RedBar.get()) {
    red->setValue(float(kırmızıcan));
  }
  if (Slider* blue = BlueBar.get()) {
    blue->setValue(float(mavıcan));
  }
  // fisek holds what the effects were last told; true against a false request makes onUpdate send
  // one stop.
  shared().RingBar.barboolhavaifısek = false;
  shared().RingBar.fisek = true;
  LevelOutcome& o = runState<LevelOutcome>();
  o.decided = false;
  o.winner.clear();
  o.time = 0.0;
  o.playerLanded = 0;
  o.enemyLanded = 0;
}

void RingBar::traceStep(const char* side) const {
  if (trace().enabled()) {
    trace().event("bar", {{"side", side}, {"blue", mavıcan}, {"red", kırmızıcan}});
  }
}

// The end checks hold for many frames, so the first call fixes winner and time and later ones
// change nothing.
void RingBar::recordOutcome(const char* winner) {
  LevelOutcome& o = runState<LevelOutcome>();
  if (o.decided) {
    return;
  }
  o.decided = true;
  o.winner = winner;
  o.time = gameTime().time;
  ++o.levelsPlayed;
  if (trace().enabled()) {
    trace().event("outcome", {{"winner", winner}});
  }
}

void RingBar::levelEnds() {
  shared().MenuManager.StartGameBool = false;
  CloseDragPanel.setActive(false);
  StartObj.setActive(false);
}

void RingBar::onUpdate() {
  RingBarShared& s = shared().RingBar;
  // With smoothing 5 and a 0.02 s frame t is 0.1, so a slider at 50 bound for 60 moves to 51. From
  // 0.2 s up t is 1 and it lands on the value without overshooting.
  const float t = std::clamp(smoothing * deltaTime(), 0.0f, 1.0f);
  if (Slider* blue = BlueBar.get()) {
    const float v = blue->value();
    blue->setValue(v + (float(mavıcan) - v) * t);
  }
  if (Slider* red = RedBar.get()) {
    const float v = red->value();
    red->setValue(v + (float(kırmızıcan) - v) * t);
  }
  // A request is a flag, not a count: several raised before this frame still move one step.
  // Requests from both sides in one frame cancel out.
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
    // RingScript reads this flag and switches off enemies that land after the win.
    shared().RingScript.GameOver = true;
    levelEnds();
  }
}

Routine RingBar::GameOver() {
  Camera.setActive(false);
  CameraAnimWin.setActive(true);
  co_await wait(kLossPanelDelay);
  GameOverPanel.setActive(true);
}

Routine RingBar::NextLevel() {
  Konfeti.setActive(true);
  Konfeti2.setActive(true);
  Konfeti3.setActive(true);
  co_await wait(kWinCameraDelay);
  Camera.setActive(false);
  CameraAnimWin.setActive(true);
  co_await wait(kWinPanelDelay);
  NextLevelPanel.setActive(true);
  co_await wait(kWinTail);
}

}  // namespace bb
