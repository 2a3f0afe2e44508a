#pragma once
// One run of the game as the command line asks for it: content, seed, preferences, trace, scenario,
// stop conditions. The headless runner and the windowed client both drive a Session frame by frame.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/Options.h"
#include "app/Recorder.h"
#include "app/Scenario.h"
#include "flow/Outcome.h"
#include "platform/Entity.h"
#include "platform/Services.h"

namespace bb {

class Engine;
class Scene;

class AutoPlayer;
class KeyControl;

class Session {
 public:
  Session(Options opts, std::ostream& out, std::ostream& err);
  ~Session();
  // Loads the scenario and sets everything up; false (with exit code 2) on a bad scenario.
  bool init();
  // Starts the recording (--record, or a window's own in sessions/ beside the preferences) once the
  // run has really started, so a start that fails records nothing and prunes nothing. False (with
  // exit code 2) when --record's file cannot be written.
  bool beginRecording();
  // One frame of dt seconds (unscaled). A recorded scenario gives its own frame times instead and
  // ends the run after its last frame.
  void frame(double dt);
  // The windowed client's pointer, recorded on its way to the engine.
  void pointerPress(Vec2 p);
  void pointerMove(Vec2 p);
  void pointerRelease(Vec2 p);
  bool finished() const { return finished_; }
  // Playing back a recording: its own screen size and frame times hold, whatever the window's.
  bool replaying() const { return scenario_ && scenario_->recorded(); }
  int exitCode() const { return exitCode_; }
  Engine& engine() { return *engine_; }
  const Options& options() const { return opts_; }
  // Keyboard and controller play (see KeyControl.h); the client feeds it.
  KeyControl& keys() { return *keys_; }
  // The file this run records into (empty when it records nothing), and bringing it up to date on
  // disk (it is written in batches).
  const std::filesystem::path& recordingFile() const;
  void flushRecording() { recorder_.flush(); }
  // Prints the end-of-run summary line (autoplay / --until outcome).
  void summary();
  // Ends the run: reports the scenario steps that failed and flushes the output and the trace.
  // Returns the exit code: the session's own, else 1 when a step failed, else 0.
  int close();

 private:
  void pointerStage();
  void chooseSettings();
  void scenarioCommands();
  void endOfFrame();
  bool due(const ScenarioCommand& c) const;
  bool anyPending() const;
  void reportWrite(const std::string& what);

  Options opts_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<Engine> engine_;
  std::ofstream traceFile_;
  std::optional<Scenario> scenario_;
  std::unique_ptr<AutoPlayer> autoplay_;
  std::unique_ptr<KeyControl> keys_;
  Recorder recorder_;
  std::vector<std::string> pendingPointer_;  // client pointer events of the coming pointer stage
  size_t replayFrame_ = 0;
  bool finished_ = false;
  int exitCode_ = 0;
  int failedSteps_ = 0;       // scenario steps that found nothing to act on
  bool writeFailed_ = false;  // the trace, the record or the output could not be written (said once)
  uint64_t seed_ = 0;
  bool closed_ = false;
  std::optional<LevelOutcome> lastOutcome_;
  // The preferences file the run started from (empty when in memory): recordings go beside it.
  std::filesystem::path savedPrefs_;
};

}  // namespace bb
