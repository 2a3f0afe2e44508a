#pragma once
// The score of the ring fight and the end of the level.
//
// Two health values, blue (the player's side, mavıcan) and red (the enemy's, kırmızıcan), start at 50
// each and always add up to 100; each bar step that a side's fighters request moves `damage` points
// from one to the other. Each slider closes a share smoothing x frame time of the gap to its value
// every frame, and is clamped to 0..100 by the slider itself. The level is lost in every frame in
// which the red slider reads exactly 100 and won in every frame in which the blue one does; each such
// frame starts one more end-of-level routine, which only repeat states already reached. While the
// player's side holds the ring alone the fireworks and the pinwheel play.
//
// Besides the game's own state this records the level's outcome once (trace "outcome", LevelOutcome)
// and traces every bar step ("bar").
#include "flow/GameBehaviour.h"
#include "platform/Effects.h"
#include "platform/UI.h"

namespace bb {

class RingBar : public GameBehaviour {
 public:
  std::string typeName() const override { return "RingBar"; }

  static constexpr float kBarEnd = 100.0f;  // a slider at exactly this value ends the level
  static constexpr double kLossPanelDelay = 1.5;
  static constexpr double kWinCameraDelay = 1.0;
  static constexpr double kWinPanelDelay = 4.5;
  static constexpr double kWinTail = 3.0;

  // Editor-set, in declared order.
  Ref<Slider> RedBar;
  Ref<Slider> BlueBar;
  EntityRef NextLevelPanel;
  EntityRef GameOverPanel;
  EntityRef Konfeti, Konfeti2, Konfeti3;
  EntityRef Camera;         // the play camera
  EntityRef CameraAnimWin;  // the end-of-level camera
  EntityRef CloseDragPanel;
  EntityRef StartObj;
  Ref<ParticleEffect> Havaifısekmavi;
  Ref<ParticleEffect> Firildak;
  float smoothing = 5.0f;
  // Internal, from their construction values on every load.
  int32_t damage = 1;
  int32_t mavıcan = 50;
  int32_t kırmızıcan = 50;

  // Sliders to the health values; effects flagged to stop in the first frame; the outcome cleared.
  void onStart() override;
  // Smoothing, bar steps, effects, loss and win checks.
  void onUpdate() override;

  // The loss sequence: camera change at once, game-over panel 1.5 s later.
  Routine GameOver();
  // The win sequence: confetti at once, camera change at 1 s, next-level panel at 5.5 s.
  Routine NextLevel();

 private:
  void levelEnds();
  void recordOutcome(const char* winner);
  void traceStep(const char* side) const;
};

}  // namespace bb
