#pragma once
// Presentation of the first launch: while a launch character stands ready (tagged "Player", the
// launcher open, play started) and the level has seen no landing yet (`until` still shown), the
// hint is shown over that character's place on the screen: the hand drags back on it and the
// caption says what to do. It is hidden while the player presses or the game is paused, and on any window shape it
// follows the character, since the camera's framing moves it about the screen.
#include <algorithm>

#include "flow/GameBehaviour.h"
#include "platform/Camera.h"
#include "platform/UI.h"

namespace bb {

class DragHint : public GameBehaviour {
 public:
  std::string typeName() const override { return "DragHint"; }
  EntityRef hint;  // shown and hidden
  EntityRef hand;  // UI entities placed from the character's screen point
  EntityRef caption;
  EntityRef until;  // the hint ends for the level once this is hidden
  Vec2 handOffset{0.0f};
  Vec2 captionOffset{0.0f};
  float captionLowest = 150.0f;  // reference y the caption never goes under

  // Runs under the pause too, so the hint goes while the pause panel is up.
  bool updatesWhilePaused() const override { return true; }

  void onUpdate() override {
    Entity* h = hint.get();
    if (!h) {
      return;
    }
    Entity* who = scene().findWithTag("Player");
    const Entity* u = until.get();
    const SharedState& s = shared();
    const Camera* cam = scene().first<Camera>();
    Vec2 px;
    const Vec2 screen = screenSize();
    const bool ready = who && cam && u && u->activeSelf() && s.MenuManager.StartGameBool && !s.DragAndShoot.Delay &&
                       !paused() && !pointerHeld() && cam->worldToScreen(who->position(), screen, px);
    h->setActive(ready);
    if (!ready) {
      return;
    }
    const Vec2 at = UiLayout::fit(screen).toReference(px);
    place(hand.get(), at + handOffset);
    place(caption.get(), Vec2(kUiRefWidth * 0.5f, std::max(at.y + captionOffset.y, captionLowest)));
  }

 private:
  // Moves e's rect there and its children's with it (UI rects are placed on the screen, not nested).
  static void place(Entity* e, Vec2 centre) {
    const UIRect* r = e ? e->get<UIRect>() : nullptr;
    if (r) {
      shift(*e, centre - r->center);
    }
  }
  static void shift(Entity& e, Vec2 by) {
    if (auto* r = e.get<UIRect>()) {
      r->center += by;
    }
    for (Entity* c : e.children()) {
      shift(*c, by);
    }
  }
};

}  // namespace bb
