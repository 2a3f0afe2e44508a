// The level scene's UI: the start screen with Play and the settings button, the settings panel with
// the sound and vibration toggles, the tutorial hint, the level counter, the two health sliders, the
// drag blocker shown in flight, and the end-of-level panels. Entities a behaviour refers to are named
// after the field; button entities after the operation they invoke.
#include "content/Level.h"
#include "content/Tuning.h"
#include "flow/MenuManager.h"
#include "flow/TitleExit.h"
#include "platform/Animator.h"
#include "platform/UI.h"

namespace bb {

namespace {
using namespace tuning;

Entity& node(Engine& e, Entity* parent, const char* name, Vec2 center, Vec2 size, int layer = 0) {
  Entity& n = e.create(name, parent);
  n.add<UIRect>(center, size, layer);
  return n;
}
Entity& panel(Engine& e, Entity* parent, const char* name, Vec2 c, Vec2 s, Vec4 color, const char* icon = "", int layer = 0) {
  Entity& n = node(e, parent, name, c, s, layer);
  n.add<Panel>(color, icon);
  return n;
}
Entity& label(Engine& e, Entity* parent, const char* name, Vec2 c, const char* text, float size, Vec4 color = kWhite, int layer = 1) {
  Entity& n = node(e, parent, name, c, Vec2(size * 0.6f * float(std::string(text).size()), size), layer);
  n.add<Text>(text, size, color);
  return n;
}
Entity& button(Engine& e, Entity* parent, Behaviour* target, const char* op, Vec2 c, Vec2 s, Vec4 color,
               const char* caption, const char* icon = "", int layer = 2) {
  Entity& n = node(e, parent, op, c, s, layer);
  n.add<Panel>(color, icon);
  n.add<Button>(target, op).color = color;
  if (*caption) label(e, &n, "Caption", c, caption, s.y * 0.42f, kWhite, layer + 1);
  return n;
}
}  // namespace

void buildUi(Engine& e, LevelRefs& r) {
  Entity& canvas = e.create("Canvas");
  r.canvas = &canvas;
  Entity& menuHolder = e.create("Menu");
  auto& menu = menuHolder.add<MenuManager>();
  r.menu = &menu;

  // Start screen.
  Entity& start = node(e, &canvas, "StartObj", Vec2(540, 960), Vec2(1080, 1920));
  r.startObj = &start;
  Entity& title = label(e, &start, "Name", Vec2(540, 1500), "BOUNCE BRAWL", 120.0f, kWhite, 1);
  auto& nameAnim = title.add<Animator>();
  nameAnim.addBool("Name");
  Entity& play = button(e, &start, &menu, "Play", Vec2(540, 420), Vec2(560, 190), kGreen, "PLAY");
  title.add<TitleExit>().playButton = &play;
  Entity& gearOn = node(e, &start, "SettingsButtonOn", Vec2(960, 1790), Vec2(140, 140), 2);
  button(e, &gearOn, &menu, "Settings", Vec2(960, 1790), Vec2(140, 140), kPanelDark, "", "gear", 3);

  // Settings panel and its close button.
  Entity& settings = panel(e, &canvas, "SettingsPanel", Vec2(540, 1000), Vec2(820, 760), kPanelDark, "", 4);
  label(e, &settings, "SettingsTitle", Vec2(540, 1290), "SETTINGS", 84.0f, kWhite, 5);
  label(e, &settings, "SoundLabel", Vec2(380, 1090), "SOUND", 60.0f, kWhite, 5);
  label(e, &settings, "VibrationLabel", Vec2(380, 880), "VIBRATION", 60.0f, kWhite, 5);
  Entity& volOff = node(e, &settings, "volumeOff", Vec2(760, 1090), Vec2(150, 150), 5);
  button(e, &volOff, &menu, "VolumeOff", Vec2(760, 1090), Vec2(150, 150), kGreen, "", "speaker", 6);
  Entity& volOn = node(e, &settings, "volumeOn", Vec2(760, 1090), Vec2(150, 150), 5);
  button(e, &volOn, &menu, "VolumeOn", Vec2(760, 1090), Vec2(150, 150), kRed, "", "speaker-muted", 6);
  Entity& vOff = node(e, &settings, "vibOff", Vec2(760, 880), Vec2(150, 150), 5);
  button(e, &vOff, &menu, "VibrationOff", Vec2(760, 880), Vec2(150, 150), kRed, "", "vibration-off", 6);
  Entity& vOn = node(e, &settings, "vibOn", Vec2(760, 880), Vec2(150, 150), 5);
  button(e, &vOn, &menu, "VibrationOn", Vec2(760, 880), Vec2(150, 150), kGreen, "", "vibration", 6);
  Entity& closeHolder = node(e, &canvas, "SettingsButtonOff", Vec2(540, 700), Vec2(420, 150), 6);
  button(e, &closeHolder, &menu, "SettingsClose", Vec2(540, 700), Vec2(420, 150), kButtonYellow, "CLOSE", "", 7);
  settings.setActive(false);
  closeHolder.setActive(false);

  // Tutorial hint.
  Entity& tutorial = panel(e, &canvas, "Tutorial", Vec2(540, 500), Vec2(220, 220), Vec4(1, 1, 1, 0.95f), "hand", 1);
  tutorial.add<Animator>().addBool("Hint", true);
  Entity& tutorialText = label(e, &canvas, "TutorialText", Vec2(540, 760), "DRAG BACK & RELEASE!", 70.0f, kWhite, 1);
  tutorial.setActive(false);
  tutorialText.setActive(false);

  // Level counter, shown a second after Play.
  Entity& levelCount = panel(e, &canvas, "LevelCount", Vec2(540, 1800), Vec2(380, 120), kPanelDark, "", 1);
  label(e, &levelCount, "LevelCaption", Vec2(500, 1800), "LEVEL", 64.0f, kWhite, 2);
  Entity& levelText = label(e, &levelCount, "LevelText", Vec2(640, 1800), "1", 64.0f, kButtonYellow, 2);
  levelCount.setActive(false);

  // Health sliders: blue (player) and red (enemy).
  Entity& bars = node(e, &canvas, "Bars", Vec2(540, 1660), Vec2(1000, 80));
  Entity& blue = node(e, &bars, "BlueBar", Vec2(300, 1660), Vec2(440, 56), 1);
  blue.add<Slider>(kSliderMin, kSliderMax, kBlue);
  Entity& red = node(e, &bars, "RedBar", Vec2(780, 1660), Vec2(440, 56), 1);
  red.add<Slider>(kSliderMin, kSliderMax, kRed);
  r.blueBar = &blue;
  r.redBar = &red;

  // Play-time overlay, taken away with the level's end. closedragobj is shown from the first
  // flight on; a plain label without a button, so it never takes a press.
  Entity& closeDragPanel = node(e, &canvas, "CloseDragPanel", Vec2(540, 960), Vec2(1080, 1920));
  r.closeDragPanel = &closeDragPanel;
  Entity& closeDrag = label(e, &closeDragPanel, "closedragobj", Vec2(540, 300), "KEEP LAUNCHING!", 60.0f, kButtonYellow, 1);
  r.closedragobj = &closeDrag;
  Entity& clickClose = label(e, &closeDragPanel, "ClickCloseBtn", Vec2(540, 110), "AIM FOR THE RING", 48.0f, kWhite, 1);
  r.clickCloseBtn = &clickClose;

  // End-of-level panels.
  Entity& next = panel(e, &canvas, "NextLevelPanel", Vec2(540, 960), Vec2(860, 700), kPanelDark, "", 8);
  label(e, &next, "WinText", Vec2(540, 1160), "YOU WIN!", 110.0f, kButtonYellow, 9);
  button(e, &next, &menu, "NextLevel", Vec2(540, 820), Vec2(560, 180), kGreen, "NEXT LEVEL", "", 9);
  next.setActive(false);
  Entity& over = panel(e, &canvas, "GameOverPanel", Vec2(540, 960), Vec2(860, 700), kPanelDark, "", 8);
  label(e, &over, "LoseText", Vec2(540, 1160), "YOU LOSE", 110.0f, kRed, 9);
  button(e, &over, &menu, "Retry", Vec2(540, 820), Vec2(560, 180), kButtonYellow, "RETRY", "", 9);
  over.setActive(false);
  r.nextLevelPanel = &next;
  r.gameOverPanel = &over;

  menu.SettingsPanel = &settings;
  menu.SettingsButtonOff = &closeHolder;
  menu.SettingsButtonOn = &gearOn;
  menu.volumeOff = &volOff;
  menu.volumeOn = &volOn;
  menu.vibOff = &vOff;
  menu.vibOn = &vOn;
  menu.LevelCount = &levelCount;
  menu.Tutorial = &tutorial;
  menu.TutorialText = &tutorialText;
  menu.NameAnim = &nameAnim;
  menu.LevelText = levelText.get<Text>();
  menu.StartObj = &start;
}

}  // namespace bb
