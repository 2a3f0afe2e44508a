#pragma once
// Presentation of the start screen's "Name" parameter: once Play sets it, the title slides up out of
// view and the Play button goes away with it, so the screen is clear for the launch.
#include "flow/GameBehaviour.h"
#include "platform/Animator.h"
#include "platform/UI.h"

namespace bb {

class TitleExit : public GameBehaviour {
 public:
  std::string typeName() const override { return "TitleExit"; }
  EntityRef playButton;
  float speed = 2400.0f;  // reference pixels per second
  float hideAbove = 2100.0f;

  void onUpdate() override {
    auto* anim = entity().get<Animator>();
    if (!anim || !anim->getBool("Name")) {
      return;
    }
    if (Entity* b = playButton.get()) {
      b->setActive(false);
    }
    auto* rect = entity().get<UIRect>();
    if (!rect) {
      return;
    }
    rect->center.y += speed * deltaTime();
    if (rect->center.y > hideAbove) {
      entity().setActive(false);
    }
  }
};

}  // namespace bb
