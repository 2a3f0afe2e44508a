/*
 * Builds a JSON snapshot of the running game by reading the engine's state objects, preferences
 * and scene, changing nothing in the game's rules. dumpState walks the entities once and gathers
 * three things on the way: a record for each entity, the values of texts and sliders by entity
 * name, and the names of the UI widgets on show. dumpProgress adds what the preferences and the
 * current score say about the player. Keys keep the order in which they are inserted, so moving a
 * statement changes the output.
 */
#include "app/Dump.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "content/Ladder.h"
#include "content/MetaTuning.h"
#include "flow/MetaScreens.h"
#include "flow/Progress.h"
#include "flow/Settings.h"
#include "flow/SharedState.h"
#include "platform/Animator.h"
#include "platform/Catalogue.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "ring/WinStars.h"

namespace bb {

namespace {
// Positions are printed to a tenth of a millimetre so dumps stay readable and byte-stable.
double tidy(float v) {
  // For example 1.23456 becomes 1.2346.
  const double r = std::round(double(v) * 1e4) / 1e4;
  // A tiny negative such as -0.00001 rounds to -0.0, which would print with its sign; it compares
  // equal to zero, so plain 0.0 is returned instead.
  return r == 0.0 ? 0.0 : r;
}
nlohmann::ordered_json vec(Vec3 v) { return nlohmann::ordered_json::array({tidy(v.x), tidy(v.y), tidy(v.z)}); }

// What the player has earned: the level reached, the best stars of the levels up to it (the last
// hundred at most), the unlock track and this level's score once it is won.
nlohmann::ordered_json dumpProgress(Engine& engine) {
  const Prefs& prefs = engine.prefs();
  nlohmann::ordered_json p;
  const int reached = levelReached(prefs);
  p["level"] = reached;
  nlohmann::ordered_json stars = nlohmann::ordered_json::object();
  // With level 250 reached this lists 151 to 250; with level 5 it lists 1 to 5.
  for (int level = std::max(1, reached - 99); level <= reached; ++level) {
    stars[std::to_string(level)] = bestStars(prefs, level);
  }
  p["stars"] = stars;
  p["points"] = unlockPoints(prefs);
  const int earned = rewardsEarned(tuning::kRewardTrack, unlockPoints(prefs));
  p["rewards"] = earned;
  // The count of rewards earned is also the index of the next one, so once all are earned it would
  // point past the track, and null is written.
  p["nextReward"] = earned < tuning::kRewardCount ? nlohmann::ordered_json(tuning::kRewardTrack[earned].points)
                                                  : nlohmann::ordered_json(nullptr);
  nlohmann::ordered_json chosen = nlohmann::ordered_json::object();
  for (const LookSlot s : kLookSlots) {
    const int c = chosenLook(prefs, tuning::kRewardTrack, s);
    // A choice counts from 1, so 3 reads track entry 2; 0 means nothing is chosen and gives null.
    chosen[slotName(s)] =
        c > 0 ? nlohmann::ordered_json(tuning::kRewardTrack[c - 1].name) : nlohmann::ordered_json(nullptr);
  }
  p["looks"] = chosen;
  const DailyRun& daily = engine.state<DailyRun>();
  // With no day set, today is null and the level 0, without asking for a date text or a level for
  // day 0.
  p["daily"] = {
      {"today", daily.today > 0 ? nlohmann::ordered_json(dayText(daily.today)) : nlohmann::ordered_json(nullptr)},
      {"playing", daily.day != 0},
      {"level", daily.today > 0 ? dailyLevel(daily.today, tuning::kDailyFirstLevel, tuning::kDailyLastLevel) : 0},
      {"best", dailyBest(prefs, daily.today)}};
  const int boss = LevelMap::nextBoss([](int level) { return levelRecipe(level).boss; }, reached);
  p["nextBoss"] = boss > 0 ? nlohmann::ordered_json(boss) : nlohmann::ordered_json(nullptr);
  const LevelScore& s = engine.state<LevelScore>();
  // Null until the level is won, so a reader can't mistake leftover or zero scores for a result.
  // Seconds are kept to the millisecond: 12.34567 becomes 12.346.
  p["win"] = s.won ? nlohmann::ordered_json{{"stars", s.stars},
                                            {"lowestBlue", s.lowestBlue},
                                            {"seconds", std::round(s.seconds * 1000.0) / 1000.0},
                                            {"best", s.best},
                                            {"newBest", s.newBest}}
                   : nlohmann::ordered_json(nullptr);
  return p;
}
}  // namespace

nlohmann::ordered_json dumpState(Engine& engine) {
  nlohmann::ordered_json j;
  j["t"] = engine.time().time;
  j["frame"] = engine.time().frame;
  j["scene"] = engine.sceneName();
  const CurrentLevel& level = engine.state<CurrentLevel>();
  j["level"] = {{"number", level.number}, {"name", level.recipe.name}};
  j["shared"] = engine.state<SharedState>().toJson();
  // Add no key to j while this reference is in use: an ordered object keeps its members in a
  // vector, and growth would move the array away. That is why ui and shown are built apart and
  // stored after the loop.
  auto& entities = j["entities"] = nlohmann::ordered_json::array();
  nlohmann::ordered_json ui;
  nlohmann::ordered_json shown = nlohmann::ordered_json::array();
  for (Entity* e : engine.scene().entities()) {
    if (e->destroyPending()) {
      continue;
    }
    nlohmann::ordered_json o;
    o["name"] = e->name();
    o["tag"] = e->tag();
    o["active"] = e->activeInHierarchy();
    o["parent"] = e->parent() ? nlohmann::ordered_json(e->parent()->name()) : nlohmann::ordered_json(nullptr);
    o["position"] = vec(e->position());
    o["scale"] = vec(e->localScale());
    // The same holds for o and this array, so params is collected separately and stored once the
    // components are done.
    auto& bs = o["behaviours"] = nlohmann::ordered_json::array();
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (auto& c : e->components()) {
      if (c->destroyPending()) {
        continue;
      }
      if (dynamic_cast<Behaviour*>(c.get())) {
        bs.push_back(c->typeName());
      }
      if (auto* a = dynamic_cast<Animator*>(c.get())) {
        for (auto& [k, v] : a->parameters()) {
          params[k] = std::holds_alternative<bool>(v) ? nlohmann::ordered_json(std::get<bool>(v))
                                                      : nlohmann::ordered_json(double(std::get<float>(v)));
        }
      }
      if (auto* t = dynamic_cast<Text*>(c.get())) {
        // Hidden widgets are included too. Entities that share a name share this key, and the last
        // one visited wins.
        ui[e->name()] = t->text;
      }
      if (auto* s = dynamic_cast<Slider*>(c.get())) {
        ui[e->name()] = double(s->value());
      }
    }
    o["params"] = params;
    // Unlike the values above, this lists only widgets active in the hierarchy, and repeated names
    // stay repeated.
    if (e->get<UIRect>() && e->activeInHierarchy()) {
      shown.push_back(e->name());
    }
    entities.push_back(std::move(o));
  }
  ui["shown"] = shown;
  j["ui"] = ui;
  j["haptics"] = engine.haptics().count();
  const PlayerSettings& s = engine.state<PlayerSettings>();
  j["settings"] = {{"language", engine.state<Translation>().code},
                   {"colourSafe", s.colourSafe},
                   {"reducedMotion", s.reducedMotion},
                   {"musicVolume", s.musicVolume},
                   {"effectsVolume", s.effectsVolume},
                   {"textScale", s.textScale}};
  j["progress"] = dumpProgress(engine);
  return j;
}

}  // namespace bb
