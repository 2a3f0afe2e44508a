#pragma once
// The card that introduces a new kind ("NEW: x3 GATE!") the first time a player meets it. When play
// starts, each kind of the level's list that this player has not been shown yet gets its card in
// turn, over the top of the screen (clear of the launch), each for `showSeconds` of game time or
// until it is pressed. A card counts as shown, once per player, when it appears (kept in the
// preferences, see flow/Progress.h). It takes no input but its own press: the launch goes on under it.
#include <string>
#include <vector>

#include "flow/GameBehaviour.h"
#include "platform/UI.h"

namespace bb {

class IntroCard : public GameBehaviour {
 public:
  IntroCard();
  std::string typeName() const override { return "IntroCard"; }

  struct Intro {
    std::string kind;  // the preferences' name for it
    std::string text;  // the card's text, a catalogue message shown in the run's language
  };

  // Editor-set (content).
  EntityRef Card;             // the card, hidden but while it shows a kind
  Ref<Text> CardText;         // its text
  std::vector<Intro> intros;  // the level's kinds, in the order they are introduced
  double showSeconds = 3.5;

  void onStart() override;
  void onUpdate() override;
  // Bound to the card's own button: takes it away at once.
  void CloseIntro();

  // The kind whose card shows now, "" for none.
  const std::string& showing() const { return showing_; }

 private:
  Routine ShowAll();
  bool started_ = false;
  bool closed_ = false;
  std::string showing_;
};

}  // namespace bb
