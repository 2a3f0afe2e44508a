/*
 * Introduces the level's new kinds from one coroutine, started on the first frame that finds
 * StartGameBool set. CloseIntro never touches the coroutine: it sets closed_, which the waiting
 * loop tests each frame.
 */
#include "flow/IntroCard.h"

#include "flow/Progress.h"
#include "platform/Catalogue.h"
#include "platform/Services.h"

namespace bb {

IntroCard::IntroCard() {
  bindOperation("CloseIntro", [this] { CloseIntro(); });
}

void IntroCard::onStart() { Card.setActive(false); }

void IntroCard::onUpdate() {
  if (started_ || !shared().MenuManager.StartGameBool) {
    return;
  }
  // Stays true for the life of this instance, so ShowAll cannot be started a second time and run
  // two loops over the same card.
  started_ = true;
  ShowAll();
}

void IntroCard::CloseIntro() {
  closed_ = true;
  Card.setActive(false);
}

Routine IntroCard::ShowAll() {
  for (const Intro& intro : intros) {
    Prefs& kept = prefs();
    if (introSeen(kept, intro.kind)) {
      continue;
    }
    markIntroSeen(kept, intro.kind);
    if (Text* t = CardText.get()) {
      t->text = std::string(runState<Translation>().tr(intro.text));
      t->key = intro.text;
    }
    showing_ = intro.kind;
    // Cleared for each card, or a press on the previous one would end this one at once.
    closed_ = false;
    Card.setActive(true);
    // Pressed away or timed out, on game time: a paused game holds the card.
    const double until = gameTime().time + showSeconds;
    while (!closed_ && gameTime().time < until) {
      co_await endOfFrame();
    }
    Card.setActive(false);
    showing_.clear();
  }
}

}  // namespace bb
