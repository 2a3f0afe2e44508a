#pragma once
// The command line, read into one struct that the headless runner and the windowed client share.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Math.h"

namespace bb {

struct Options {
  bool headless = false;
  int fps = 60;
  Vec2 size{540.0f, 960.0f};
  bool sizeGiven = false;  // --size: the window neither fits the display nor is remembered
  std::optional<uint64_t> seed;
  std::string prefs;
  std::string script;
  std::string trace;
  std::string record;  // --record: a scenario file of this session; a window records by itself
  bool autoplay = false;
  std::string autoplaySkill;  // lazy, casual or expert (--autoplay's optional word)
  bool untilOutcome = false;
  std::optional<double> untilSeconds;
  std::string screenshot;
  std::optional<double> screenshotAt;
  bool showFps = false;              // the frame-time readout from the start
  std::optional<float> renderScale;  // --render-scale: the scene scale pinned, or 0 for chosen by the window
  std::string lang;                  // --lang: the texts' language for this run, over the settings
  std::optional<int> daily;          // --daily: play that day's daily level (YYYYMMDD)
  std::optional<int> level;          // --level: the level to start at (the stored counter is left alone)
};

// Parses argv; on error returns nothing with `error` set. `--help` and `--version` set `info`.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error, std::string& info);

}  // namespace bb
