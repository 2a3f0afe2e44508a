/*
 * Turns the command line into an Options value, or into an error text and no value. parseOptions
 * walks the arguments once, finds each option's row by name, fetches a value if the row takes one
 * and hands it to the row's store, which checks and writes it. What depends on two options, the
 * screenshot's time against the end of the run, waits until the walk is over, since options may
 * come in any order.
 */
#include "app/Options.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string_view>

#include "app/AutoPlayer.h"
#include "app/Scenario.h"
#include "content/AutoPlayTuning.h"
#include "content/Languages.h"
#include "content/RenderTuning.h"
#include "flow/Progress.h"
#include "platform/Number.h"
#include "platform/Printable.h"

// One row per option: its name, what its value is, and how that value lands in Options. A new
// option is a new row (and a line of the usage text); the loop below never changes.

namespace bb {

namespace {

// Written by hand: the defaults, ranges and language codes named here are not drawn from the
// table, so a change to a row's limits has to be made here and in its refusal too.
constexpr const char* kUsage =
    "usage: bounce-brawl [options]\n"
    "  --headless          no window; fixed frame time, as fast as the machine allows\n"
    "  --fps N             frame rate of the simulated clock (default 60)\n"
    "  --size WxH          window, or headless virtual screen, in pixels (default: headless 540x960;\n"
    "                      a window fits the screen, then keeps the size and place it was left at)\n"
    "  --seed N            random seed (default: random; printed at start)\n"
    "  --prefs PATH        preferences file\n"
    "  --script FILE       scenario to play ('-' reads standard input)\n"
    "  --trace FILE        JSON lines of game events ('-' for standard output)\n"
    "  --record FILE       write this session as a scenario that --script FILE --headless plays\n"
    "                      back to the same trace (a window records to sessions/ beside the prefs)\n"
    "  --autoplay [SKILL]  a built-in player presses Play and keeps launching; SKILL is\n"
    "                      lazy (launches at once, middle board), casual (waits for a few\n"
    "                      characters, middle board; the default) or expert (the whole\n"
    "                      crowd, the best board in view, launches as soon as it can)\n"
    "  --until outcome|SECONDS  stop at the level's outcome or after that much game time\n"
    "  --screenshot FILE --at SECONDS  (windowed) save a PNG of the window at that game time\n"
    "  --show-fps          (windowed) show the frame time from the start (F3 toggles it) and\n"
    "                      print the run's mean and worst at the end\n"
    "  --render-scale S|auto  (windowed) draw the world at S (0.5 to 1) of the window's size, or\n"
    "                      let the window choose (the default: lower on a software renderer while\n"
    "                      frames run slow); the preferences' RenderScale (percent) pins it too\n"
    "  --lang CODE         show the texts in that language (en, fr, de, es, it, pt_BR, ru, pl, tr,\n"
    "                      ja) for this run; otherwise the settings' choice, else the system's\n"
    "  --level N           start at level N (1 or more); this run keeps the preferences in memory,\n"
    "                      so the stored level counter and settings are left as they were\n"
    "  --daily YYYY-MM-DD  play that day's daily level (the same for every player that day); the\n"
    "                      menu's DAILY button plays it too\n"
    "  --help, --version\n";

constexpr const char* kVersion = "bounce-brawl 0.1.0\n";

// The type of `out` decides what is read: int for a size, uint64_t for a seed, double for seconds.
template <class T>
bool number(std::string_view s, T& out) {
  return parseNumber(s, out);
}

// Game time as the command line gives it: finite, from 0 to kMaxSeconds.
bool seconds(std::string_view s, double& out) {
  // `out` may already hold a number that is then refused, so the rows read into a local and copy
  // it only on success.
  return number(s, out) && std::isfinite(out) && out >= 0 && out <= kMaxSeconds;
}

enum class Takes {
  nothing,  // a switch
  value,    // always the next argument
  word,     // the next argument unless it is missing or starts with '-'
};

// `store` is a plain function pointer, so a row's lambda cannot capture anything. It may have
// changed `o` before it returns false; that does no harm because parseOptions then gives back no
// Options at all.
struct OptionRow {
  std::string_view name;
  Takes takes;
  const char* needs;    // a missing value: "--fps needs a frame rate"
  const char* refusal;  // a value that does not fit: "--fps expects ..., got 'x'"
  // Stores the value (nothing for a switch or a word left out); false when it does not fit.
  bool (*store)(Options& o, const std::optional<std::string>& value);
};

// The field is a template argument, so each switch gets a function of its own that fits the row's
// pointer.
template <bool Options::*Field>
bool storeSwitch(Options& o, const std::optional<std::string>&) {
  o.*Field = true;
  return true;
}

template <std::string Options::*Field>
bool storeText(Options& o, const std::optional<std::string>& v) {
  // Reads the value unchecked, so it suits only rows with Takes::value, where parseOptions has
  // made sure there is one. Any text is accepted, even an empty one.
  o.*Field = *v;
  return true;
}

// Rows are found by name, so their order is free. A store that reads *v without a test needs
// Takes::value in its row.
const OptionRow kOptions[] = {
    {"--headless", Takes::nothing, "", "", storeSwitch<&Options::headless>},
    {"--show-fps", Takes::nothing, "", "", storeSwitch<&Options::showFps>},
    {"--autoplay", Takes::word, "", "takes lazy, casual or expert",
     [](Options& o, const std::optional<std::string>& v) {
       o.autoplay = true;
       // No word means the default skill, which is looked up like a typed one, so the default has
       // to be a name that AutoPlayer knows.
       o.autoplaySkill = v ? *v : tuning::kDefaultAutoPlaySkill;
       return AutoPlayer::skillNamed(o.autoplaySkill) != nullptr;
     }},
    {"--fps", Takes::value, "a frame rate", "expects a whole number from 1 to 1000",
     [](Options& o, const std::optional<std::string>& v) { return number(*v, o.fps) && o.fps >= 1 && o.fps <= 1000; }},
    {"--size", Takes::value, "WxH", "expects WIDTHxHEIGHT in pixels (16 to 16384)",
     [](Options& o, const std::optional<std::string>& v) {
       // Split at the first 'x': "540x960" gives 540 and 960. The npos test has to come first,
       // because without an 'x' both substr calls would return the whole text and "540" would pass
       // as 540 by 540.
       const std::string_view s = *v;
       const auto x = s.find('x');
       int w = 0, h = 0;
       if (x == std::string_view::npos || !number(s.substr(0, x), w) || !number(s.substr(x + 1), h) || w < 16 ||
           h < 16 || w > 16384 || h > 16384) {
         return false;
       }
       o.size = Vec2(float(w), float(h));
       // Lets a size that was asked for be told from the default, even when the two are equal.
       o.sizeGiven = true;
       return true;
     }},
    {"--seed", Takes::value, "a number", "expects a non-negative whole number",
     [](Options& o, const std::optional<std::string>& v) {
       // 64 bits wide, so seeds beyond the range of an int fit.
       uint64_t s = 0;
       if (!number(*v, s)) {
         return false;
       }
       o.seed = s;
       return true;
     }},
    {"--prefs", Takes::value, "a path", "", storeText<&Options::prefs>},
    {"--script", Takes::value, "a file", "", storeText<&Options::script>},
    {"--record", Takes::value, "a file", "", storeText<&Options::record>},
    {"--trace", Takes::value, "a file", "", storeText<&Options::trace>},
    {"--until", Takes::value, "'outcome' or seconds", "expects 'outcome' or a number of seconds from 0 to 1e7",
     [](Options& o, const std::optional<std::string>& v) {
       double s = 0;
       // An option can be given only once, so a run ends by outcome or by seconds, never by both
       // settings.
       if (*v == "outcome") {
         o.untilOutcome = true;
       } else if (seconds(*v, s)) {
         o.untilSeconds = s;
       } else {
         return false;
       }
       return true;
     }},
    {"--render-scale", Takes::value, "a scale or 'auto'", "expects 'auto' or a number from 0.5 to 1",
     [](Options& o, const std::optional<std::string>& v) {
       float k = 0;
       if (*v == "auto") {
         // 0 stands for 'auto'. It lies below the accepted range, so no typed number can be
         // mistaken for it as long as kMinRenderScale stays above 0.
         o.renderScale = 0.0f;
       } else if (number(*v, k) && k >= tuning::kMinRenderScale && k <= 1.0f) {
         o.renderScale = k;
       } else {
         return false;
       }
       return true;
     }},
    {"--lang", Takes::value, "a language code", "expects one of en, fr, de, es, it, pt_BR, ru, pl, tr, ja",
     [](Options& o, const std::optional<std::string>& v) {
       // The code is checked here but stored as typed; the language itself is not kept.
       if (!languageByCode(*v)) {
         return false;
       }
       o.lang = *v;
       return true;
     }},
    {"--level", Takes::value, "a level number", "expects a whole number from 1 to 2147483647",
     [](Options& o, const std::optional<std::string>& v) {
       // The upper limit in the refusal is that of int itself, so only the lower one is tested.
       int n = 0;
       if (!number(*v, n) || n < 1) {
         return false;
       }
       o.level = n;
       return true;
     }},
    {"--daily", Takes::value, "a date", "expects a date as YYYY-MM-DD",
     [](Options& o, const std::optional<std::string>& v) {
       // 0 is parseDay's answer for a text it does not accept, so it never reaches o.daily.
       const int day = parseDay(*v);
       if (day == 0) {
         return false;
       }
       o.daily = day;
       return true;
     }},
    {"--screenshot", Takes::value, "a file", "", storeText<&Options::screenshot>},
    {"--at", Takes::value, "seconds", "expects a number of seconds from 0 to 1e7",
     [](Options& o, const std::optional<std::string>& v) {
       double s = 0;
       if (!seconds(*v, s)) {
         return false;
       }
       o.screenshotAt = s;
       return true;
     }},
};

// The whole name has to match: "--fps=60" or a shortened "--head" finds no row and is reported as
// unknown.
const OptionRow* optionNamed(std::string_view name) {
  for (const OptionRow& row : kOptions) {
    if (row.name == name) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

// On failure `error` is filled and nothing is returned. --help and --version do return Options,
// with the text in `info`, so a caller has to look at `info` before starting a run.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error, std::string& info) {
  Options o;
  // Holds option names only. Values are stepped over by ++k below, so two options may share the
  // same value.
  std::set<std::string> seen;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    // A second value for one option is more likely a slip than a wish; say so instead of picking one.
    if (a.starts_with("--") && !seen.insert(a).second) {
      error = printable(a) + " is given twice";
      return std::nullopt;
    }
    if (a == "--help" || a == "-h") {
      // Returns at once: mistakes after --help go unread, while one before it has already ended
      // the parse.
      info = kUsage;
      return o;
    }
    if (a == "--version") {
      info = kVersion;
      return o;
    }
    const OptionRow* row = optionNamed(a);
    if (!row) {
      error = "unknown option '" + printable(a) + "' (see --help)";
      return std::nullopt;
    }
    std::optional<std::string> value;
    // Takes the next argument even if it starts with '-', which is what lets "--script -" mean
    // standard input.
    if (row->takes == Takes::value) {
      if (k + 1 >= argc) {
        error = printable(a) + " needs " + row->needs;
        return std::nullopt;
      }
      value = argv[++k];
    } else if (row->takes == Takes::word && k + 1 < argc && argv[k + 1][0] != '-') {
      // In "--autoplay --fps 30" the next argument starts with '-', so it is left for the next
      // turn and the skill stays the default.
      value = argv[++k];
    }
    if (!row->store(o, value)) {
      // `a` equals a table name by now and can be shown as it is; the value is still free text, so
      // it goes through printable.
      error = a + " " + row->refusal + ", got '" + printable(value.value_or("")) + "'";
      return std::nullopt;
    }
  }
  if (!o.screenshot.empty() && !o.screenshotAt) {
    // Set after the loop so that --at counts on either side of --screenshot. The check below
    // relies on it when it reads screenshotAt.
    o.screenshotAt = 3.0;
  }
  // A picture asked for after the run's end would never be taken.
  if (!o.screenshot.empty() && o.untilSeconds && *o.untilSeconds < *o.screenshotAt) {
    // "--screenshot a.png --until 2" ends here, as the picture's default time of 3 is past 2;
    // equal times pass. With "--until outcome" there are no seconds to compare, so nothing is
    // refused.
    char text[160];
    std::snprintf(text, sizeof text, "--screenshot at %g s never comes: --until ends the run at %g s", *o.screenshotAt,
                  *o.untilSeconds);
    error = text;
    return std::nullopt;
  }
  return o;
}

}  // namespace bb
