#pragma once
// The menu's daily level button and its level map, both reached from the start screen's row.
//
// DailyLevel plays the day's daily level (Daily) through the menu's own reload, and shows the day's
// best stars under its button. LevelMap lists the levels around the one reached, each with its best
// stars and a mark on boss levels, and names the next boss.
#include <array>
#include <functional>
#include <vector>

#include "flow/GameBehaviour.h"
#include "flow/MenuManager.h"
#include "flow/Progress.h"
#include "platform/UI.h"

namespace bb {

class DailyLevel : public GameBehaviour {
 public:
  DailyLevel();
  std::string typeName() const override { return "DailyLevel"; }

  Ref<MenuManager> Menu;
  std::array<Ref<Panel>, 3> Stars;  // today's best, under the button
  Vec4 litColour{1}, unlitColour{0};

  // Plays today's daily level: the level scene is built again from the day's recipe and seed.
  void Daily();
  void onUpdate() override;
};

class LevelMap : public GameBehaviour {
 public:
  LevelMap();
  std::string typeName() const override { return "LevelMap"; }

  struct Row {
    EntityRef row;
    Ref<Panel> face;
    Ref<Text> number;
    std::array<Ref<Panel>, 3> stars;
    EntityRef boss;
    EntityRef lock;
  };
  EntityRef LevelMapPanel;
  EntityRef StartObj;
  std::vector<Row> rows;  // top to bottom: the highest level first
  Ref<Text> NextBossText;
  std::function<bool(int)> isBoss;  // from the ladder
  Vec4 litColour{1}, unlitColour{0}, reachedColour{1}, currentColour{1}, aheadColour{1};

  void Levels();
  void LevelsClose();
  // The first level shown (the lowest row) for a player at level `reached`, with `rows` rows: the
  // reached one sits a few rows from the top, so the next ones (and a boss) show too.
  static int firstShown(int reached, int rows);
  // The next boss level from `level` on, looking at most `ahead` levels further; 0 for none.
  static int nextBoss(const std::function<bool(int)>& isBoss, int level, int ahead = 200);

 private:
  void refresh();
};

}  // namespace bb
