#pragma once
// The unlock screen, opened from the start screen: the unlock track's bar (points towards the next
// reward), and a tile per reward of the track, earned or still locked, of which the player picks
// one per slot (colour, hat, trail) or none. The choice is kept in the preferences at once; the
// drawing dresses the player's crowd in it, and play never reads it.
#include <span>
#include <vector>

#include "flow/GameBehaviour.h"
#include "flow/Progress.h"
#include "platform/UI.h"

namespace bb {

class LooksMenu : public GameBehaviour {
 public:
  std::string typeName() const override { return "LooksMenu"; }

  // One reward's tile: its button (whose face shows the state), its caption and its lock.
  struct Tile {
    Ref<Button> button;
    Ref<Text> caption;
    EntityRef lock;
    EntityRef swatch;
  };

  // Set by the content. The track binds one operation per reward: ChooseLook1, ChooseLook2, ...
  void setTrack(std::span<const Reward> track);
  EntityRef LooksPanel;
  EntityRef StartObj;
  EntityRef MenuButtons;  // the start screen's row that opens the menu's screens: shown until Play
  Ref<Slider> UnlockBar;
  Ref<Text> UnlockText;     // points and the next reward's price
  Ref<Text> NextText;       // the next reward's name
  std::vector<Tile> tiles;  // one per reward, in track order
  Vec4 earnedColour{1}, chosenColour{1}, lockedColour{1};

  // Operations bound to buttons.
  void Looks();
  void LooksClose();
  void ChooseLook(int index);

  void onStart() override;
  void onUpdate() override;

  // Where `points` stand between the rewards around them, 0 to 100 (100 once all are earned).
  static float trackShare(std::span<const Reward> track, int32_t points);

 private:
  void refresh();
  std::span<const Reward> track_;
};

}  // namespace bb
