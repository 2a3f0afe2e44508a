#include "app/Session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "app/AutoPlayer.h"
#include "app/Dump.h"
#include "app/KeyControl.h"
#include "app/SystemSettings.h"
#include "content/Content.h"
#include "content/Languages.h"
#include "flow/MenuManager.h"
#include "flow/Outcome.h"
#include "flow/Progress.h"
#include "flow/Settings.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Printable.h"

namespace bb {

namespace {
int localToday() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (!localtime_r(&now, &tm)) {
    return 0;
  }
  return dayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}
}  // namespace

// Both streams are kept by reference and must outlive the session. The engine and keys do not
// exist until init, so engine(), keys(), frame and summary must wait for it.
Session::Session(Options opts, std::ostream& out, std::ostream& err) : opts_(std::move(opts)), out_(out), err_(err) {}

// Defined here because the header only declares AutoPlayer and KeyControl, and unique_ptr needs
// their full types to delete them.
Session::~Session() = default;

bool Session::init() {
  if (!opts_.script.empty()) {
    std::string error;
    scenario_ = loadScenario(opts_.script, error);
    if (!scenario_) {
      err_ << (error.starts_with("cannot ") ? "bounce-brawl: " : "") << error << "\n";
      exitCode_ = 2;
      return false;
    }
  }
  // A scenario holding nothing plays nothing: most likely a recording cut off before its first line.
  if (scenario_ && scenario_->commands.empty() && !scenario_->recorded() && !opts_.autoplay && !opts_.untilOutcome &&
      !opts_.untilSeconds) {
    err_ << "bounce-brawl: " << printable(scenario_->file)
         << " holds no commands (an empty recording?); nothing to play\n";
    exitCode_ = 2;
    return false;
  }
  if (!opts_.record.empty() && !opts_.trace.empty() && opts_.trace != "-") {
    // The same file by any name: a link, "./", "..", or one path written two ways.
    auto resolved = [](const std::string& p) {
      std::error_code ec;
      return std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
    };
    std::error_code ec;
    const bool same =
        std::filesystem::equivalent(opts_.record, opts_.trace, ec) || resolved(opts_.record) == resolved(opts_.trace);
    if (same) {
      err_ << "bounce-brawl: --record and --trace name the same file " << printable(opts_.trace)
           << "; give each its own\n";
      exitCode_ = 2;
      return false;
    }
  }
  // A recorded session brings what it took: its seed, screen, preferences and player.
  const bool replay = scenario_ && scenario_->recorded();
  if (scenario_) {
    if (!opts_.seed) {
      opts_.seed = scenario_->seed;
    }
    if (scenario_->size && !opts_.sizeGiven) {
      opts_.size = Vec2(float(scenario_->size->first), float(scenario_->size->second));
    }
    if (scenario_->autoplay && !opts_.autoplay) {
      opts_.autoplay = true;
      opts_.autoplaySkill = *scenario_->autoplay;
    }
  }
  const uint64_t seed = opts_.seed ? *opts_.seed : (uint64_t(std::random_device{}()) << 32 | std::random_device{}());
  seed_ = seed;
  err_ << "bounce-brawl: seed " << seed << "\n";
  engine_ = std::make_unique<Engine>(seed);
  engine_->setScreenSize(opts_.size);
  if (!opts_.trace.empty()) {
    if (opts_.trace == "-") {
      engine_->trace().setSink(&out_);
    } else {
      traceFile_.open(opts_.trace);
      if (!traceFile_) {
        err_ << "bounce-brawl: cannot write trace " << printable(opts_.trace) << "\n";
        exitCode_ = 2;
        return false;
      }
      engine_->trace().setSink(&traceFile_);
    }
  }
  if (replay) {
    // Played back in memory from the recorded values, so the player's own file is never touched.
    Prefs p;
    for (const auto& [k, v] : scenario_->prefs) {
      p.setInt(k, v);
    }
    engine_->setPrefs(std::move(p));
  } else {
    engine_->setPrefs(Prefs(opts_.prefs.empty() ? Prefs::defaultPath() : std::filesystem::path(opts_.prefs)));
  }
  migratePrefs(engine_->prefs());
  // The day the DAILY button plays: a recording's own, else --daily's, else the local date.
  DailyRun& daily = engine_->state<DailyRun>();
  daily.today = replay && scenario_->today ? *scenario_->today : opts_.daily ? *opts_.daily : localToday();
  daily.day = replay ? scenario_->daily.value_or(0) : opts_.daily.value_or(0);
  savedPrefs_ = engine_->prefs().path();
  if (opts_.level) {
    // Played from the stored preferences but kept in memory: trying a level never costs the player
    // the level they reached (nor writes their settings over). A recording starts from these.
    Prefs p;
    for (const auto& [k, v] : engine_->prefs().entries()) {
      p.setInt(k, v);
    }
    p.setInt(MenuManager::kLevelKey, *opts_.level);
    engine_->setPrefs(std::move(p));
  }
  chooseSettings();
  registerContent(*engine_);
  if (opts_.autoplay) {
    const auto* skill = AutoPlayer::skillNamed(opts_.autoplaySkill);
    autoplay_ = std::make_unique<AutoPlayer>(*engine_, seed, skill ? *skill : AutoPlayer::defaultSkill());
  }
  keys_ = std::make_unique<KeyControl>(*engine_);
  engine_->pointerStageHook = [this] { pointerStage(); };
  engine_->endOfFrameHook = [this] { endOfFrame(); };
  engine_->startScene(kSplashScene);
  return true;
}

// The player's settings from the preferences, and the language: --lang, else the one the player
// picked, else the system's.
void Session::chooseSettings() {
  PlayerSettings& s = engine_->state<PlayerSettings>();
  s.load(engine_->prefs(), systemAsksReducedMotion(), int(languages().size()));
  int lang = s.language != PlayerSettings::kFollowSystem ? s.language : systemLanguage(std::getenv);
  if (!opts_.lang.empty()) {
    lang = int(languageByCode(opts_.lang) - languages().data());
  }
  useLanguage(*engine_, languages(), lang);
}

bool Session::beginRecording() {
  std::filesystem::path record = opts_.record;
  const bool own = record.empty();
  if (own && !opts_.headless && !savedPrefs_.empty()) {
    std::string error;
    record = nextSessionFile(savedPrefs_.parent_path() / "sessions", kKeptSessions, error);
    if (record.empty()) {
      err_ << "bounce-brawl: " << error << "\n";
    }
  }
  if (record.empty()) {
    return true;
  }
  std::string error;
  if (!recorder_.open(record, /*fresh=*/own, error)) {
    err_ << "bounce-brawl: " << error << "\n";
    if (!own) {
      exitCode_ = 2;
      return false;
    }
    return true;
  }
  const DailyRun& daily = engine_->state<DailyRun>();
  recorder_.header(seed_, engine_->screenSize(), engine_->prefs(),
                   opts_.autoplay ? std::optional<std::string>(opts_.autoplaySkill) : std::nullopt, daily.today,
                   daily.day);
  keys_->onKey = [this](Key k, bool down) {
    recorder_.command(engine_->time().unscaledTime, std::string("key ") + keyName(k) + (down ? " down" : " up"));
  };
  keys_->onStick = [this](Vec2 v) {
    recorder_.command(engine_->time().unscaledTime, "stick " + Recorder::number(v.x) + " " + Recorder::number(v.y));
  };
  return true;
}

const std::filesystem::path& Session::recordingFile() const {
  static const std::filesystem::path none;
  return recorder_.active() ? recorder_.file() : none;
}

// Scenario times run on the program's clock, which goes on through a pause (game time stands still
// then, and a scenario must still be able to resume); without a pause the two are the same.
bool Session::due(const ScenarioCommand& c) const { return !c.done && c.at <= engine_->time().unscaledTime + 1e-9; }

// The text waits in pendingPointer_ until the next pointer stage, which stamps it with the time of
// the frame it acts in. Moves and releases go the same way. Pointer commands from a scenario call
// the engine directly and are not noted here.
void Session::pointerPress(Vec2 p) {
  pendingPointer_.push_back("press " + Recorder::number(p.x) + " " + Recorder::number(p.y));
  engine_->pointerPress(p);
}
void Session::pointerMove(Vec2 p) {
  pendingPointer_.push_back("move " + Recorder::number(p.x) + " " + Recorder::number(p.y));
  engine_->pointerMove(p);
}
void Session::pointerRelease(Vec2 p) {
  pendingPointer_.push_back("release " + Recorder::number(p.x) + " " + Recorder::number(p.y));
  engine_->pointerRelease(p);
}

void Session::pointerStage() {
  // The client's pointer events wait in the engine's queue for this stage: they belong to this frame.
  for (const std::string& c : pendingPointer_) {
    recorder_.command(engine_->time().unscaledTime, c);
  }
  // Emptied so that the next frame does not record the same events again.
  pendingPointer_.clear();
  if (autoplay_) {
    autoplay_->pointerStage();
  }
  if (scenario_) {
    scenarioCommands();
  }
  keys_->pointerStage();  // after the scenario, so a key of this frame acts in it
}

// Scans the whole list each time, so commands that fall due together run in file order. Those not
// meant for the pointer stage are left to endOfFrame.
void Session::scenarioCommands() {
  Engine& e = *engine_;
  for (ScenarioCommand& c : scenario_->commands) {
    if (!c.pointerStage() || !due(c)) {
      continue;
    }
    // Set before the command acts, so a step that fails is counted once and not tried again.
    c.done = true;
    const std::string where = printable(scenario_->file) + ":" + std::to_string(c.line) + ": ";
    // Holds `where` by value because the queued calls copy this lambda and may run after this pass
    // of the loop has ended. The name is copied into them for the same reason.
    auto failed = [this, where](const std::string& what) {
      err_ << where << what << "\n";
      ++failedSteps_;
    };
    // Clicks and operations act inside the engine's pointer queue, so they keep their place in the
    // file among presses, drags and releases of the same frame.
    switch (c.kind) {
      case ScenarioCommand::Click:
        e.pointerCall([&e, name = c.name, failed] {
          if (!e.clickButton(name)) {
            failed("click " + printable(name) + ": no shown button of that name");
          }
        });
        break;
      case ScenarioCommand::Invoke:
        e.pointerCall([&e, name = c.name, failed] {
          // The menu is looked up when the call runs, not when it is queued, so it comes from the
          // scene current at that moment.
          if (MenuManager* m = e.scene().first<MenuManager>()) {
            m->invoke(name);
          } else {
            failed("invoke " + name + ": no MenuManager in scene \"" + printable(e.sceneName()) + "\"");
          }
        });
        break;
      case ScenarioCommand::PressEntity: {
        Entity* target = e.scene().findByName(c.name);
        Camera* cam = e.scene().first<Camera>();
        Vec2 px;
        // The entity's position is turned into a pixel now, through the scene's first camera. A
        // missing entity, a missing camera or a failed projection counts as a failed step and
        // nothing is pressed.
        if (!target || !cam || !cam->worldToScreen(target->position(), e.screenSize(), px)) {
          failed("press " + printable(c.name) + ": no shown entity of that name in view");
          break;
        }
        e.pointerPress(px);
        break;
      }
      case ScenarioCommand::PressAt:
        e.pointerPress(Vec2(c.x, c.y));
        break;
      case ScenarioCommand::Drag:
        // Here x and y are an offset: from (100, 200), a drag of 30 -50 moves to (130, 150). Move
        // takes a screen position instead.
        e.pointerMove(e.pointerPosition() + Vec2(c.x, c.y));
        break;
      case ScenarioCommand::Release:
        e.pointerRelease(e.pointerPosition());
        break;
      case ScenarioCommand::Move:
        e.pointerMove(Vec2(c.x, c.y));
        break;
      case ScenarioCommand::ReleaseAt:
        e.pointerRelease(Vec2(c.x, c.y));
        break;
      case ScenarioCommand::Stick:
        // Each axis is limited by itself: (2, -0.5) becomes (1, -0.5).
        keys_->setStick(glm::clamp(Vec2(c.x, c.y), Vec2(-1.0f), Vec2(1.0f)));
        break;
      case ScenarioCommand::Key: {
        const Key k = *keyFromName(c.name);
        // A command with neither the Up nor the Down phase passes both tests, so the key goes down
        // and up within one stage.
        if (c.phase != ScenarioCommand::Up) {
          keys_->keyDown(k);
        }
        if (c.phase != ScenarioCommand::Down) {
          keys_->keyUp(k);
        }
        break;
      }
      default:
        break;
    }
  }
}

void Session::endOfFrame() {
  Engine& e = *engine_;
  if (scenario_) {
    for (ScenarioCommand& c : scenario_->commands) {
      if (c.pointerStage() || !due(c)) {
        continue;
      }
      c.done = true;
      if (c.kind == ScenarioCommand::Dump) {
        out_ << dumpState(e).dump() << "\n";
      } else if (c.kind == ScenarioCommand::Quit) {
        finished_ = true;
      }
    }
  }
  const LevelOutcome& o = e.state<LevelOutcome>();
  if (o.decided) {
    lastOutcome_ = o;
  }
  if (opts_.untilOutcome && o.decided) {
    finished_ = true;
  }
  if (opts_.untilSeconds && e.time().time + 1e-9 >= *opts_.untilSeconds) {
    finished_ = true;
  }
  // Headless, a pause that nothing is left to end would hold the game's clock, and the run, for ever.
  // A recording ends with its frames, paused or not; without a scenario nothing pauses a headless run.
  if (opts_.headless && !finished_ && e.paused() && !autoplay_ && scenario_ && !scenario_->recorded() &&
      !anyPending()) {
    err_ << "bounce-brawl: the game was paused at " << e.time().time
         << " s of game time and nothing in the scenario resumes it; the run stops here\n";
    finished_ = true;
    exitCode_ = 1;
  }
  // Whole frames reach the files as they end, so a run that is killed or loses its display leaves
  // a complete trace up to its last frame.
  out_.flush();
  if (traceFile_.is_open()) {
    traceFile_.flush();
  }
}

bool Session::anyPending() const {
  return scenario_ && std::any_of(scenario_->commands.begin(), scenario_->commands.end(),
                                  [](const ScenarioCommand& c) { return !c.done; });
}

void Session::reportWrite(const std::string& what) {
  err_ << "bounce-brawl: " << what << "\n";
  writeFailed_ = true;
}

int Session::close() {
  if (failedSteps_ > 0 && !closed_) {
    err_ << "bounce-brawl: " << failedSteps_ << " scenario step" << (failedSteps_ == 1 ? "" : "s") << " failed\n";
  }
  if (!closed_) {
    // Whatever could not be written is said, once, naming the file: a run never ends as a success
    // that lost its record or its trace.
    std::string error;
    if (!recorder_.close(error)) {
      reportWrite(error);
    }
    if (traceFile_.is_open() && !traceFile_.flush()) {
      reportWrite("cannot write the trace " + printable(opts_.trace));
    }
    if (!out_.flush()) {
      reportWrite("cannot write to standard output");
    }
  }
  closed_ = true;
  if (exitCode_ != 0) {
    return exitCode_;
  }
  return failedSteps_ > 0 || writeFailed_ ? 1 : 0;
}

void Session::frame(double dt) {
  if (finished_) {
    return;
  }
  if (scenario_ && scenario_->recorded()) {
    if (scenario_->frames.empty()) {
      err_ << "bounce-brawl: " << printable(scenario_->file)
           << " is a recording without frames (the session ended before its first frame); nothing to play\n";
      finished_ = true;
      exitCode_ = 1;
      return;
    }
    if (replayFrame_ >= scenario_->frames.size()) {
      finished_ = true;  // the recorded session ended here
      return;
    }
    const RecordedFrame& f = scenario_->frames[replayFrame_++];
    dt = f.dt;
    if (f.size) {
      engine_->setScreenSize(Vec2(float(f.size->first), float(f.size->second)));
    }
  }
  recorder_.frame(dt, engine_->screenSize());
  engine_->frame(dt);
  if (scenario_ && scenario_->recorded() && replayFrame_ >= scenario_->frames.size()) {
    finished_ = true;
  }
}

void Session::summary() {
  // The level under way may have been left for a new one (Retry, NextLevel): report the last outcome.
  const LevelOutcome& now = engine_->state<LevelOutcome>();
  // The saved outcome is used only when the current level is undecided: if a level was lost and
  // its retry was cut short, the loss is reported. With no outcome saved, the undecided state
  // leads to the "none" line.
  const LevelOutcome& o = now.decided || !lastOutcome_ ? now : *lastOutcome_;
  if (o.decided) {
    out_ << "outcome: " << o.winner << " won after " << o.time << " s; landed player " << o.playerLanded << ", enemy "
         << o.enemyLanded << "\n";
  } else {
    out_ << "outcome: none after " << engine_->time().time << " s\n";
  }
}

}  // namespace bb
