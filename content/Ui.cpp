// The level scene's UI: the start screen with Play and the settings button, the settings panel with
// the sound and vibration toggles, the tutorial hint, the level counter, the two health sliders, the
// drag blocker shown in flight, the pause button and panel, and the end-of-level panels. Entities a
// behaviour refers to are named after the field; button entities after the operation they invoke.
#include "platform/UI.h"

#include <array>
#include <cmath>

#include "content/Ladder.h"
#include "content/Languages.h"
#include "content/Level.h"
#include "content/MetaTuning.h"
#include "content/Tuning.h"
#include "flow/DragHint.h"
#include "flow/IntroCard.h"
#include "flow/LooksMenu.h"
#include "flow/MenuManager.h"
#include "flow/MetaScreens.h"
#include "flow/PauseMenu.h"
#include "flow/SettingsMenu.h"
#include "flow/TitleExit.h"
#include "platform/Animator.h"
#include "platform/RunState.h"

namespace bb {

namespace {
using namespace tuning;

Entity& node(Engine& e, Entity* parent, const char* name, Vec2 center, Vec2 size, int layer = 0) {
  Entity& n = sceneOf(e).create(name, parent);
  n.add<UIRect>(center, size, layer);
  return n;
}
Entity& panel(Engine& e, Entity* parent, const char* name, Vec2 c, Vec2 s, Vec4 color, const char* icon = "",
              int layer = 0) {
  Entity& n = node(e, parent, name, c, s, layer);
  n.add<Panel>(color, icon);
  return n;
}
// A text from the catalogue, shown in the run's language; `width` is the most it may take across.
Entity& label(Engine& e, Entity* parent, const char* name, Vec2 c, const char* msgid, float size, Vec4 color = kWhite,
              int layer = 1, float width = 0.0f) {
  const std::string shown(stateOf<Translation>(e).tr(msgid));
  const float across = width > 0.0f ? width : size * 0.6f * float(shown.size());
  Entity& n = node(e, parent, name, c, Vec2(across, size), layer);
  Text& t = n.add<Text>(shown, size, color);
  t.key = msgid;
  t.width = width > 0.0f ? width : kLabelWidth;
  return n;
}
// The relative luminance of an sRGB colour, as contrast ratios are reckoned.
float luminance(Vec4 c) {
  auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

Entity& button(Engine& e, Entity* parent, Behaviour* target, const char* op, Vec2 c, Vec2 s, Vec4 color,
               const char* caption, const char* icon = "", int layer = 2) {
  Entity& n = node(e, parent, op, c, s, layer);
  n.add<Panel>(color, icon);
  n.add<Button>(target, op).color = color;
  if (*caption) {
    // White reads on the dark and saturated faces; a light one (yellow, green) takes the ink.
    const Vec4 ink = luminance(color) > kLightButtonFace ? kUiInk : kWhite;
    label(e, &n, "Caption", c, caption, s.y * 0.42f, ink, layer + 1, s.x - kCaptionPadding);
  }
  return n;
}

// The sound and vibration rows: a label and, per setting, two icon holders of which the menu shows
// one, each holding the button of its operation. The holders (volume off, volume on, vibration off,
// vibration on) are named after the fields that refer to them.
struct Holder {
  const char* name;
  EntityRef* ref;
};
// Where a row of a settings panel stands: its label on the left, its control on the right.
struct Row {
  float y;
  float labelX, labelWidth, controlX, height, textSize;
};
void toggles(Engine& e, Entity& panel, MenuManager& menu, const Row& sound, const Row& vibration, int layer,
             const std::array<Holder, 4>& holders) {
  label(e, &panel, "SoundLabel", Vec2(sound.labelX, sound.y), N_("SOUND"), sound.textSize, kWhite, layer,
        sound.labelWidth);
  label(e, &panel, "VibrationLabel", Vec2(vibration.labelX, vibration.y), N_("VIBRATION"), vibration.textSize, kWhite,
        layer, vibration.labelWidth);
  auto holder = [&](const Holder& into, const char* op, const Row& row, Vec4 color, const char* icon) {
    Entity& h = node(e, &panel, into.name, Vec2(row.controlX, row.y), Vec2(row.height, row.height), layer);
    button(e, &h, &menu, op, Vec2(row.controlX, row.y), Vec2(row.height, row.height), color, "", icon, layer + 1);
    *into.ref = &h;
  };
  holder(holders[0], "VolumeOff", sound, kGreen, "speaker");
  holder(holders[1], "VolumeOn", sound, kRed, "speaker-muted");
  holder(holders[2], "VibrationOff", vibration, kRed, "vibration-off");
  holder(holders[3], "VibrationOn", vibration, kGreen, "vibration");
}

// The two volume rows from `y` down, each a label, a step down, the level and a step up; the pause
// panel has them too (its entities' names start with "Pause").
void volumeRows(Engine& e, Entity& panel, SettingsMenu& menu, float y, int layer, const std::string& prefix,
                Ref<Slider>& music, Ref<Slider>& effects) {
  const float controlX = kSettingsControlX, h = kSettingsRowHeight, w = kSettingsControlWidth;
  auto volume = [&](const char* name, const char* msgid, const char* down, const char* up, Ref<Slider>& into) {
    label(e, &panel, (prefix + name).c_str(), Vec2(kSettingsLabelX, y), msgid, kSettingsTextSize, kWhite, layer,
          kSettingsLabelWidth);
    button(e, &panel, &menu, down, Vec2(controlX - 0.5f * (w - h), y), Vec2(h, h), kPanelDark, "-", "", layer + 1);
    button(e, &panel, &menu, up, Vec2(controlX + 0.5f * (w - h), y), Vec2(h, h), kPanelDark, "+", "", layer + 1);
    const float track = w - 2.0f * h - 2.0f * kSettingsGap;
    Entity& level =
        node(e, &panel, (prefix + name + "Level").c_str(), Vec2(controlX, y), Vec2(track, 0.4f * h), layer + 1);
    into = &level.add<Slider>(0.0f, 100.0f, kGreen);
    y -= kSettingsRowStep;
  };
  volume("MusicLabel", N_("MUSIC"), "MusicDown", "MusicUp", music);
  volume("EffectsLabel", N_("EFFECTS"), "EffectsDown", "EffectsUp", effects);
}

// The settings panel's rows under sound and vibration: the two volumes (a step down, the level, a
// step up) and one button per other setting, which steps it and shows its value.
void settingsRows(Engine& e, Entity& panel, SettingsMenu& menu, int layer) {
  const float labelX = kSettingsLabelX, controlX = kSettingsControlX, h = kSettingsRowHeight;
  const float w = kSettingsControlWidth;
  auto rowLabel = [&](const char* name, const char* msgid, float y) {
    label(e, &panel, name, Vec2(labelX, y), msgid, kSettingsTextSize, kWhite, layer, kSettingsLabelWidth);
  };
  auto stepper = [&](const char* name, const char* msgid, float y, const char* op, Ref<Text>& into) {
    rowLabel(name, msgid, y);
    Entity& b = button(e, &panel, &menu, op, Vec2(controlX, y), Vec2(w, h), kPanelDark, " ", "", layer + 1);
    into = b.find("Caption")->get<Text>();
  };
  float y = kSettingsFirstRowY - 2.0f * kSettingsRowStep;
  volumeRows(e, panel, menu, y, layer, "", menu.musicValue, menu.effectsValue);
  y -= 2.0f * kSettingsRowStep;
  stepper("LanguageLabel", N_("LANGUAGE"), y, "Language", menu.languageValue);
  y -= kSettingsRowStep;
  stepper("ColoursLabel", N_("COLOURS"), y, "Colours", menu.coloursValue);
  y -= kSettingsRowStep;
  stepper("MotionLabel", N_("REDUCE MOTION"), y, "Motion", menu.motionValue);
  y -= kSettingsRowStep;
  stepper("TextSizeLabel", N_("TEXT SIZE"), y, "TextSize", menu.textSizeValue);
}
}  // namespace

namespace {
// The unlock screen: a title, the track's bar with the points and the next reward, a column per
// slot with a tile per reward (its button named after its operation, ChooseLook1...), and CLOSE.
// The daily level's button with the day's best stars under it.
void buildDailyButton(Engine& e, MenuManager& menu, Entity& buttons) {
  auto& daily = sceneOf(e).create("DailyLevel").add<DailyLevel>();
  daily.Menu = &menu;
  daily.litColour = kStarLit;
  daily.unlitColour = kStarUnlit;
  button(e, &buttons, &daily, "Daily", kDailyButtonAt, kMetaButtonSize, kDailyButton, N_("DAILY"), "", 2);
  for (int k = 0; k < 3; ++k) {
    const std::string name = "DailyStar" + std::to_string(k + 1);
    Entity& star = panel(e, &buttons, name.c_str(), kDailyButtonAt + Vec2(60.0f * float(k - 1), -95.0f), Vec2(56, 56),
                         kStarUnlit, "star", 3);
    daily.Stars[size_t(k)] = star.get<Panel>();
  }
}

// The level map: a row per level around the one reached (its number, best stars, a boss mark, a
// lock on those ahead), the next boss, and CLOSE.
void buildLevelMap(Engine& e, Entity& canvas, Entity& start, Entity& buttons) {
  auto& map = sceneOf(e).create("LevelMap").add<LevelMap>();
  map.isBoss = [](int level) { return levelRecipe(level).boss; };
  Entity& screen = panel(e, &canvas, "LevelMapPanel", kLooksPanelAt, kLooksPanelSize, kPanelDark, "", 4);
  const float top = kLooksPanelAt.y + 0.5f * kLooksPanelSize.y;
  label(e, &screen, "LevelMapTitle", Vec2(540, top - 85.0f), N_("LEVELS"), 84.0f, kWhite, 5);
  label(e, &screen, "NextBossCaption", Vec2(460, top - 195.0f), N_("NEXT BOSS:"), 44.0f, kWhite, 5, 500.0f);
  Entity& nextBoss = label(e, &screen, "NextBossText", Vec2(800, top - 195.0f), "", 56.0f, kButtonYellow, 5);
  for (int k = 0; k < kMapRows; ++k) {
    const Vec2 at(540, top - 310.0f - kMapRowStep * float(k));
    const std::string name = "MapRow" + std::to_string(k + 1);
    Entity& row = panel(e, &screen, name.c_str(), at, kMapRowSize, kLookEarned, "", 5);
    row.get<Panel>()->corner = 30.0f;
    label(e, &row, "MapLevelCaption", at + Vec2(-310, 0), N_("LEVEL"), 40.0f, kWhite, 6, 240.0f);
    Entity& number = label(e, &row, "MapLevel", at + Vec2(-130, 0), "", 52.0f, kButtonYellow, 6);
    LevelMap::Row r{&row, row.get<Panel>(), number.get<Text>(), {}, nullptr, nullptr};
    for (int s = 0; s < 3; ++s) {
      Entity& star =
          panel(e, &row, "MapStar", at + Vec2(30.0f + 80.0f * float(s), 0), Vec2(66, 66), kStarUnlit, "star", 6);
      r.stars[size_t(s)] = star.get<Panel>();
    }
    Entity& boss = panel(e, &row, "MapBoss", at + Vec2(330, 0), Vec2(190, 64), kRed, "", 6);
    boss.get<Panel>()->corner = 32.0f;
    label(e, &boss, "MapBossText", at + Vec2(330, 0), N_("BOSS"), 36.0f, kWhite, 7, 180.0f);
    r.boss = &boss;
    r.lock = &panel(e, &row, "MapLock", at + Vec2(110, 0), Vec2(66, 66), kWhite, "lock", 6);
    map.rows.push_back(r);
  }
  button(e, &screen, &map, "LevelsClose", Vec2(540, kLooksPanelAt.y - 0.5f * kLooksPanelSize.y + 110.0f),
         Vec2(420, 140), kButtonYellow, N_("CLOSE"), "", 6);
  screen.setActive(false);
  map.LevelMapPanel = &screen;
  map.StartObj = &start;
  map.NextBossText = nextBoss.get<Text>();
  map.litColour = kStarLit;
  map.unlitColour = kStarUnlit;
  map.reachedColour = kLookEarned;
  map.currentColour = kGreen;
  map.aheadColour = kLookLocked;
  button(e, &buttons, &map, "Levels", kLevelsButtonAt, kMetaButtonSize, kPanelDark, N_("LEVELS"), "", 2);
}

void buildLooksScreen(Engine& e, Entity& canvas, Entity& start, Entity& buttons) {
  Entity& holder = sceneOf(e).create("LooksMenu");
  auto& looks = holder.add<LooksMenu>();
  looks.setTrack(kRewardTrack);
  Entity& screen = panel(e, &canvas, "LooksPanel", kLooksPanelAt, kLooksPanelSize, kPanelDark, "", 4);
  const float top = kLooksPanelAt.y + 0.5f * kLooksPanelSize.y;
  label(e, &screen, "LooksTitle", Vec2(540, top - 90.0f), N_("LOOKS"), 84.0f, kWhite, 5);
  Entity& bar = node(e, &screen, "UnlockBar", Vec2(540, top - 200.0f), Vec2(760, 56), 5);
  auto& slider = bar.add<Slider>(kSliderMin, kSliderMax, kButtonYellow);
  Entity& points = label(e, &screen, "UnlockText", Vec2(280, top - 280.0f), "", 50.0f, kButtonYellow, 5);
  label(e, &screen, "NextCaption", Vec2(560, top - 280.0f), N_("NEXT:"), 40.0f, kWhite, 5, 260.0f);
  Entity& next = label(e, &screen, "NextText", Vec2(840, top - 280.0f), "", 36.0f, kWhite, 5, 300.0f);
  const char* slotCaptions[] = {N_("COLOUR"), N_("HAT"), N_("TRAIL")};
  int row[3] = {0, 0, 0};
  for (int s = 0; s < 3; ++s) {
    label(e, &screen, (std::string(slotName(kLookSlots[s])) + "Caption").c_str(), Vec2(kLooksColumnX[s], top - 380.0f),
          slotCaptions[s], 48.0f, kWhite, 5, kLooksTileSize.x);
  }
  looks.tiles.reserve(size_t(kRewardCount));  // a tile's references are costly to copy as the list grows
  for (int k = 0; k < kRewardCount; ++k) {
    const Reward& reward = kRewardTrack[k];
    const int s = int(reward.slot);
    const Vec2 at(kLooksColumnX[s], top - 500.0f - kLooksRowStep * float(row[s]++));
    const std::string op = "ChooseLook" + std::to_string(k + 1);
    Entity& tile = button(e, &screen, &looks, op.c_str(), at, kLooksTileSize, kLookLocked, "", "", 6);
    label(e, &tile, "Caption", at + Vec2(0, -45), reward.name, 32.0f, kWhite, 7, kLooksTileSize.x - 20.0f);
    Entity& swatch = panel(e, &tile, "Swatch", at + Vec2(0, 25), Vec2(70, 70), kRewardLooks[size_t(k)].colour, "", 7);
    swatch.get<Panel>()->corner = 35.0f;
    Entity& lock = panel(e, &tile, "Lock", at + Vec2(-45, 25), Vec2(70, 70), kWhite, "lock", 7);
    label(e, &lock, "Price", at + Vec2(35, 25), std::to_string(reward.points).c_str(), 44.0f, kButtonYellow, 8);
    looks.tiles.push_back(
        {tile.get<Button>(), tile.find("Caption") ? tile.find("Caption")->get<Text>() : nullptr, &lock, &swatch});
  }
  Entity& close =
      button(e, &screen, &looks, "LooksClose", Vec2(540, kLooksPanelAt.y - 0.5f * kLooksPanelSize.y + 110.0f),
             Vec2(420, 140), kButtonYellow, N_("CLOSE"), "", 6);
  (void)close;
  screen.setActive(false);
  looks.LooksPanel = &screen;
  looks.StartObj = &start;
  looks.UnlockBar = &slider;
  looks.UnlockText = points.get<Text>();
  looks.NextText = next.get<Text>();
  looks.earnedColour = kLookEarned;
  looks.chosenColour = kGreen;
  looks.lockedColour = kLookLocked;
  looks.MenuButtons = &buttons;
  button(e, &buttons, &looks, "Looks", kLooksButtonAt, kMetaButtonSize, kPanelDark, N_("LOOKS"), "", 2);
}
}  // namespace

void buildUi(Engine& e, LevelRefs& r) {
  Entity& canvas = sceneOf(e).create("Canvas");
  r.canvas = &canvas;
  Entity& menuHolder = sceneOf(e).create("Menu");
  auto& menu = menuHolder.add<MenuManager>();
  menu.tutorialWait = kTutorialHintSeconds;
  menu.levelCountWait = kLevelCountDelay;
  r.menu = &menu;

  // Start screen: PLAY in the gap between the boards and the ring, so the pad stays in view.
  Entity& start = node(e, &canvas, "StartObj", Vec2(540, 960), Vec2(1080, 1920));
  r.startObj = &start;
  Entity& title = label(e, &start, "Name", Vec2(540, kTitleY), N_("BOUNCE BRAWL"), 120.0f, kWhite, 1, kTitleWidth);
  auto& nameAnim = title.add<Animator>();
  nameAnim.addBool("Name");
  Entity& play = button(e, &start, &menu, "Play", Vec2(540, 1020), Vec2(520, 160), kGreen, N_("PLAY"));
  title.add<TitleExit>().playButton = &play;
  // The menu's own screens, reached from a row of buttons under PLAY while the level waits for it.
  Entity& metaButtons = node(e, &start, "MetaButtons", Vec2(540, kLooksButtonAt.y), Vec2(1080, kMetaButtonSize.y), 2);
  buildLooksScreen(e, canvas, start, metaButtons);
  buildDailyButton(e, menu, metaButtons);
  buildLevelMap(e, canvas, start, metaButtons);
  Entity& gearOn = node(e, &start, "SettingsButtonOn", Vec2(960, 1790), Vec2(140, 140), 2);
  gearOn.get<UIRect>()->edge = 1;  // kept to the top of a tall screen
  button(e, &gearOn, &menu, "Settings", Vec2(960, 1790), Vec2(140, 140), kPanelDark, "", "gear", 3);

  // Settings panel: a title, one row per setting, and the close button at its foot.
  Entity& settings = panel(e, &canvas, "SettingsPanel", kSettingsPanelAt, kSettingsPanelSize, kPanelDark, "", 4);
  label(e, &settings, "SettingsTitle", Vec2(540, kSettingsTitleY), N_("SETTINGS"), 84.0f, kWhite, 5,
        kSettingsPanelSize.x - 2.0f * kCaptionPadding);
  auto settingsRow = [](float y) {
    return Row{y, kSettingsLabelX, kSettingsLabelWidth, kSettingsControlX, kSettingsRowHeight, kSettingsTextSize};
  };
  toggles(e, settings, menu, settingsRow(kSettingsFirstRowY), settingsRow(kSettingsFirstRowY - kSettingsRowStep), 5,
          {{{"volumeOff", &menu.volumeOff},
            {"volumeOn", &menu.volumeOn},
            {"vibOff", &menu.vibOff},
            {"vibOn", &menu.vibOn}}});
  auto& settingsMenu = sceneOf(e).create("SettingsMenu").add<SettingsMenu>();
  settingsMenu.languages = languages();
  settingsRows(e, settings, settingsMenu, 5);
  Entity& closeHolder = node(e, &canvas, "SettingsButtonOff", kSettingsCloseAt, kSettingsCloseSize, 6);
  button(e, &closeHolder, &menu, "SettingsClose", kSettingsCloseAt, kSettingsCloseSize, kButtonYellow, N_("CLOSE"), "",
         7);
  settings.setActive(false);
  closeHolder.setActive(false);

  // Tutorial hint of the start screen: the hand taps PLAY, drawn over it; the line under the title
  // says what the game is about. Both belong to the start screen, so the settings hide them with it.
  Entity& tutorial = panel(e, &start, "Tutorial", Vec2(760, 960), Vec2(140, 140), Vec4(1, 1, 1, 0.95f), "hand-tap", 4);
  tutorial.add<Animator>().addBool("Hint", true);
  Entity& tutorialText = label(e, &start, "TutorialText", Vec2(540, kTitleY - 130.0f),
                               N_("FLING YOUR CROWD INTO THE RING!"), 54.0f, kWhite, 1);
  tutorial.setActive(false);
  tutorialText.setActive(false);

  // Level counter, shown a second after Play.
  Entity& levelCount = panel(e, &canvas, "LevelCount", Vec2(540, 1800), Vec2(460, 120), kPanelDark, "", 1);
  levelCount.get<UIRect>()->edge = 1;  // kept to the top of a tall screen
  label(e, &levelCount, "LevelCaption", Vec2(480, 1800), N_("LEVEL"), 64.0f, kWhite, 2, 300.0f);
  Entity& levelText = label(e, &levelCount, "LevelText", Vec2(690, 1800), "", 64.0f, kButtonYellow, 2, 120.0f);
  levelText.get<Text>()->text = "1";
  levelCount.setActive(false);

  // Health: one tug of war. Blue (the player, always the left end) fills from the left, red from
  // the right, on one shared track; they meet where the fight stands.
  Entity& bars = panel(e, &canvas, "Bars", kBarsAt, kBarsSize, kBarTrack);
  bars.get<UIRect>()->edge = 1;  // kept to the top of a tall screen
  bars.get<Panel>()->corner = kBarsSize.y * 0.5f;
  Entity& blue = node(e, &bars, "BlueBar", kBarsAt, kBarsSize, 1);
  auto& blueSlider = blue.add<Slider>(kSliderMin, kSliderMax, kBlue);
  blueSlider.ownTrack = false;
  blueSlider.knob = true;  // the rope's knot, where the two meet
  Entity& red = node(e, &bars, "RedBar", kBarsAt, kBarsSize, 1);
  auto& redSlider = red.add<Slider>(kSliderMin, kSliderMax, kRed);
  redSlider.ownTrack = false;
  redSlider.fromRight = true;
  Entity& you = panel(e, &bars, "BlueSide", Vec2(kBarsAt.x - 0.5f * kBarsSize.x + 90.0f, kBarsAt.y - 80.0f),
                      Vec2(170, 64), kBlue, "", 2);
  you.get<Panel>()->corner = 32.0f;
  label(e, &you, "BlueSideText", you.get<UIRect>()->center, N_("YOU"), 46.0f, kWhite, 3, 150.0f);
  Entity& cpu = panel(e, &bars, "RedSide", Vec2(kBarsAt.x + 0.5f * kBarsSize.x - 90.0f, kBarsAt.y - 80.0f),
                      Vec2(170, 64), kRed, "", 2);
  cpu.get<Panel>()->corner = 32.0f;
  label(e, &cpu, "RedSideText", cpu.get<UIRect>()->center, N_("CPU"), 46.0f, kWhite, 3, 150.0f);
  r.blueBar = &blue;
  r.redBar = &red;

  // Play-time overlay, taken away with the level's end. closedragobj is shown from the first
  // flight on; a plain label without a button, so it never takes a press.
  Entity& closeDragPanel = node(e, &canvas, "CloseDragPanel", Vec2(540, 960), Vec2(1080, 1920));
  r.closeDragPanel = &closeDragPanel;
  Entity& closeDrag =
      label(e, &closeDragPanel, "closedragobj", Vec2(540, 110), N_("KEEP LAUNCHING!"), 60.0f, kButtonYellow, 1);
  r.closedragobj = &closeDrag;

  // The drag hint stands over the launch character while it waits for the first launch; the hand
  // drags back on it, the caption under the pad says what to do, and "AIM FOR THE RING" goes with
  // the first landing.
  Entity& dragHint = node(e, &closeDragPanel, "DragHint", Vec2(540, 960), Vec2(1080, 1920), 3);
  Entity& hand = panel(e, &dragHint, "DragHand", Vec2(540, 500), Vec2(170, 170), Vec4(1, 1, 1, 0.95f), "hand", 4);
  Entity& dragText = label(e, &dragHint, "DragText", Vec2(540, 200), N_("DRAG BACK & RELEASE!"), 64.0f, kWhite, 4);
  Entity& clickClose =
      label(e, &dragText, "ClickCloseBtn", Vec2(540, 115), N_("AIM FOR THE RING"), 46.0f, kButtonYellow, 4);
  r.clickCloseBtn = &clickClose;
  auto& hint = sceneOf(e).create("DragHintPlacer").add<DragHint>();
  hint.hint = &dragHint;
  hint.hand = &hand;
  hint.caption = &dragText;
  hint.until = &clickClose;
  hint.handOffset = kDragHandOffset;
  hint.captionOffset = kDragCaptionOffset;
  dragHint.setActive(false);

  // Pause: a button on the play overlay, and a panel over everything with Resume, the menu's Retry
  // and the same settings rows as the settings panel.
  Entity& pauseHolder = sceneOf(e).create("PauseMenu");
  auto& pause = pauseHolder.add<PauseMenu>();
  Entity& pauseButton =
      button(e, &closeDragPanel, &pause, "Pause", kPauseButtonAt, kPauseButtonSize, kPanelDark, N_("II"));
  pauseButton.get<UIRect>()->edge = 1;
  pauseButton.setActive(false);
  // The settings panel's rows, as wide as there, so every language fits as it does there.
  Entity& pausePanel = panel(e, &canvas, "PausePanel", kPausePanelAt, kPausePanelSize, kPanelDark, "", 10);
  const float pauseTop = kPausePanelAt.y + 0.5f * kPausePanelSize.y;
  label(e, &pausePanel, "PauseTitle", Vec2(540, pauseTop - 110.0f), N_("PAUSED"), 84.0f, kWhite, 11,
        kPausePanelSize.x - 2.0f * kCaptionPadding);
  const float pauseRow = pauseTop - 260.0f;
  toggles(e, pausePanel, menu, settingsRow(pauseRow), settingsRow(pauseRow - kSettingsRowStep), 11,
          {{{"pauseVolumeOff", &pause.pauseVolumeOff},
            {"pauseVolumeOn", &pause.pauseVolumeOn},
            {"pauseVibOff", &pause.pauseVibOff},
            {"pauseVibOn", &pause.pauseVibOn}}});
  volumeRows(e, pausePanel, settingsMenu, pauseRow - 2.0f * kSettingsRowStep, 11, "Pause", settingsMenu.pauseMusicValue,
             settingsMenu.pauseEffectsValue);
  const float resumeY = pauseRow - 4.0f * kSettingsRowStep - 50.0f;
  button(e, &pausePanel, &pause, "Resume", Vec2(540, resumeY), kPauseActionSize, kGreen, N_("RESUME"), "", 12);
  button(e, &pausePanel, &menu, "Retry", Vec2(540, resumeY - kPauseActionSize.y - kPauseActionGap), kPauseActionSize,
         kButtonYellow, N_("RETRY"), "", 12);
  pausePanel.setActive(false);
  pause.PauseButton = &pauseButton;
  pause.PausePanel = &pausePanel;

  // The card that introduces a new kind: under the bars, clear of the pad and the arc, pressed away.
  Entity& introHolder = sceneOf(e).create("IntroCardHolder");
  auto& intro = introHolder.add<IntroCard>();
  intro.showSeconds = kIntroCardSeconds;
  Entity& card = node(e, &canvas, "IntroCard", kIntroCardAt, kIntroCardSize, 6);
  button(e, &card, &intro, "CloseIntro", kIntroCardAt, kIntroCardSize, kButtonYellow, "", "", 6);
  Entity& cardText = node(e, &card, "IntroText", kIntroCardAt, Vec2(kIntroCardSize.x - 60.0f, kIntroCardTextSize), 8);
  Text& introText = cardText.add<Text>("", kIntroCardTextSize, kWhite);
  introText.width = kIntroCardSize.x - 60.0f;
  intro.Card = &card;
  intro.CardText = &introText;
  r.intro = &intro;

  // End-of-level panels.
  Entity& next = panel(e, &canvas, "NextLevelPanel", Vec2(540, 960), Vec2(860, 760), kPanelDark, "", 8);
  label(e, &next, "WinText", Vec2(540, 1220), N_("YOU WIN!"), 110.0f, kButtonYellow, 9);
  // Three stars, the middle one raised and larger; lit by the win's score, popping in one by one.
  for (int k = 0; k < 3; ++k) {
    const char* names[] = {"Star1", "Star2", "Star3"};
    const bool middle = k == 1;
    Entity& star = panel(e, &next, names[k], Vec2(320.0f + 220.0f * float(k), middle ? 1060.0f : 1030.0f),
                         Vec2(middle ? 190.0f : 160.0f, middle ? 190.0f : 160.0f), kStarUnlit, "star", 9);
    star.get<Panel>()->popDelay = kStarPopStagger * float(k + 1);
    r.stars[k] = &star;
  }
  r.newBest = &label(e, &next, "NewBest", Vec2(540, 910), N_("NEW BEST!"), 50.0f, kWhite, 9);
  r.newBest->setActive(false);
  button(e, &next, &menu, "NextLevel", Vec2(540, 740), Vec2(560, 180), kGreen, N_("NEXT LEVEL"), "", 9);
  next.setActive(false);
  Entity& over = panel(e, &canvas, "GameOverPanel", Vec2(540, 960), Vec2(860, 700), kPanelDark, "", 8);
  label(e, &over, "LoseText", Vec2(540, 1160), N_("YOU LOSE"), 110.0f, kRed, 9);
  button(e, &over, &menu, "Retry", Vec2(540, 820), Vec2(560, 180), kButtonYellow, N_("RETRY"), "", 9);
  over.setActive(false);
  r.nextLevelPanel = &next;
  r.gameOverPanel = &over;

  menu.SettingsPanel = &settings;
  menu.SettingsButtonOff = &closeHolder;
  menu.SettingsButtonOn = &gearOn;
  menu.LevelCount = &levelCount;
  menu.Tutorial = &tutorial;
  menu.TutorialText = &tutorialText;
  menu.NameAnim = &nameAnim;
  menu.LevelText = levelText.get<Text>();
  menu.StartObj = &start;
}

}  // namespace bb
