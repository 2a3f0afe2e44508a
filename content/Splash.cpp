// The splash scene: the game's title on its own, then the level scene.
#include "content/Content.h"
#include "content/Tuning.h"
#include "flow/SplashScreen.h"
#include "platform/Catalogue.h"
#include "platform/RunState.h"
#include "platform/UI.h"

namespace bb {

// Lays out the title scene in the 1080 x 1920 reference space: the visible parts hang under one
// canvas, and a separate entity carries the SplashScreen behaviour with its time.
void buildSplash(Engine& e) {
  Scene& scene = sceneOf(e);
  Entity& canvas = scene.create("Canvas");
  Entity& bg = scene.create("SplashBackground", &canvas);
  // Centre and size together span 0 to 1080 by 0 to 1920, the whole reference screen; layer 0
  // keeps it under the texts on layer 1.
  bg.add<UIRect>(Vec2(540, 960), Vec2(1080, 1920), 0);
  bg.add<Panel>(Vec4(0.12f, 0.32f, 0.85f, 1.0f), "sky").corner = 0.0f;
  Entity& title = scene.create("Title", &canvas);
  title.add<UIRect>(Vec2(540, tuning::kSplashTitleY), Vec2(900, 160), 1);
  const Translation& tr = stateOf<Translation>(e);
  Text& name = title.add<Text>(std::string(tr.tr(N_("BOUNCE BRAWL"))), 130.0f, tuning::kButtonYellow);
  // The untranslated msgid, kept beside the translated string; it has to match the literal passed
  // to tr.
  name.key = "BOUNCE BRAWL";
  name.width = tuning::kTitleWidth;
  Entity& sub = scene.create("Subtitle", &canvas);
  // The origin is at the bottom left, so subtracting puts this line under the title, at 1100 - 170
  // = 930.
  sub.add<UIRect>(Vec2(540, tuning::kSplashTitleY - 170.0f), Vec2(700, 80), 1);
  Text& line = sub.add<Text>(std::string(tr.tr(N_("FLING YOUR CROWD INTO THE RING!"))), 52.0f, tuning::kWhite);
  line.key = "FLING YOUR CROWD INTO THE RING!";
  line.width = tuning::kLabelWidth;
  scene.create("Splash").add<SplashScreen>().seconds = tuning::kSplashScreenSeconds;
}

}  // namespace bb
