#include "flow/Progress.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <numeric>

namespace bb {

namespace {

constexpr std::string_view kStarsPrefix = "Stars.";
constexpr std::string_view kDailyPrefix = "Daily.";
constexpr std::string_view kLookPrefix = "Look.";
constexpr std::string_view kSeenPrefix = "Seen.";

std::string key(std::string_view prefix, int n) { return std::string(prefix) + std::to_string(n); }

// Every write of progress carries the format it was written in.
std::pair<std::string_view, int> versionEntry(const Prefs& prefs) {
  return {kVersionKey, std::max(kPrefsVersion, prefs.getInt(kVersionKey))};
}

int clampStars(int s) { return std::clamp(s, 0, kMaxStars); }

// The positive number a key names after its prefix, written as we write it (no sign, no leading
// zero); 0 for anything else.
int keyNumber(std::string_view k, std::string_view prefix) {
  if (k.substr(0, prefix.size()) != prefix) {
    return 0;
  }
  const std::string_view digits = k.substr(prefix.size());
  int n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size() || n <= 0 || digits[0] == '0') {
    return 0;
  }
  return n;
}

// Every key under a prefix, in key order (the store's map is sorted).
template <typename F>
void eachUnder(const Prefs& prefs, std::string_view prefix, F&& f) {
  const auto& all = prefs.entries();
  for (auto it = all.lower_bound(prefix); it != all.end() && it->first.starts_with(prefix); ++it) {
    f(it->first, it->second);
  }
}

}  // namespace

bool migratePrefs(Prefs& prefs) {
  const int version = prefs.hasKey(kVersionKey) ? prefs.getInt(kVersionKey) : 1;
  if (version >= kPrefsVersion || prefs.entries().empty()) {
    return true;
  }
  // From the first format: the level counter keeps its key and meaning, and the levels under it
  // count as won (read so by bestStars), so the version is all there is to write.
  return prefs.setInt(kVersionKey, kPrefsVersion);
}

int levelReached(const Prefs& prefs) { return std::max(1, prefs.getInt(kLevelCountKey)); }

bool storeLevel(Prefs& prefs, int level) { return prefs.setInts({versionEntry(prefs), {kLevelCountKey, level}}); }

int bestStars(const Prefs& prefs, int level) {
  const int stored = clampStars(prefs.getInt(key(kStarsPrefix, level)));
  return level >= 1 && level < levelReached(prefs) ? std::max(1, stored) : stored;
}

bool recordStars(Prefs& prefs, int level, int stars) {
  stars = clampStars(stars);
  if (level < 1 || stars <= clampStars(prefs.getInt(key(kStarsPrefix, level)))) {
    return true;
  }
  return prefs.setInts({versionEntry(prefs), {key(kStarsPrefix, level), stars}});
}

bool introSeen(const Prefs& prefs, std::string_view kind) {
  return prefs.getInt(std::string(kSeenPrefix) + std::string(kind)) != 0;
}

bool markIntroSeen(Prefs& prefs, std::string_view kind) {
  return introSeen(prefs, kind) ||
         prefs.setInts({versionEntry(prefs), {std::string(kSeenPrefix) + std::string(kind), 1}});
}

int dayNumber(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) {
    return 0;
  }
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) {
    return 0;
  }
  return year * 10000 + month * 100 + day;
}

int parseDay(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') {
    return 0;
  }
  auto number = [&](size_t at, size_t len) {
    int n = 0;
    for (size_t k = at; k < at + len; ++k) {
      if (t[k] < '0' || t[k] > '9') {
        return -1;
      }
      n = n * 10 + (t[k] - '0');
    }
    return n;
  };
  return dayNumber(number(0, 4), number(5, 2), number(8, 2));
}

std::string dayText(int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day / 10000, day / 100 % 100, day % 100);
  return text;
}

int64_t dayIndex(int day) {
  // Days from the civil date (the proleptic Gregorian calendar), by eras of 400 years.
  int64_t y = day / 10000;
  const int64_t m = day / 100 % 100, d = day % 100;
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int dailyLevel(int day, int first, int last) {
  const int64_t span = std::max(1, last - first + 1);
  // A step prime to the span walks every level of the range before one comes back, and never gives
  // two days running the same level.
  int64_t step = span > 2 ? span / 2 + 1 : 1;
  while (span > 1 && std::gcd(step, span) != 1) {
    ++step;
  }
  const int64_t k = ((dayIndex(day) * step) % span + span) % span;
  return first + int(k);
}

uint64_t dailySeed(int day) {
  uint64_t z = uint64_t(day) * 0x9E3779B97F4A7C15ull + 0xDA11Full;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int dailyBest(const Prefs& prefs, int day) { return day > 0 ? clampStars(prefs.getInt(key(kDailyPrefix, day))) : 0; }

bool recordDaily(Prefs& prefs, int day, int stars) {
  stars = clampStars(stars);
  if (day <= 0 || stars <= dailyBest(prefs, day)) {
    return true;
  }
  return prefs.setInts({versionEntry(prefs), {key(kDailyPrefix, day), stars}});
}

int32_t unlockPoints(const Prefs& prefs) {
  const int reached = levelReached(prefs);
  // Levels under the counter: won, one star at least, counted without walking them (a hand-edited
  // counter may be huge).
  int64_t points = 2 * int64_t(reached - 1);
  eachUnder(prefs, kStarsPrefix, [&](const std::string& k, int v) {
    const int level = keyNumber(k, kStarsPrefix);
    const int s = clampStars(v);
    if (level == 0 || s == 0) {
      return;
    }
    points += level < reached ? s - 1 : 1 + s;
  });
  eachUnder(prefs, kDailyPrefix, [&](const std::string& k, int v) {
    const int day = keyNumber(k, kDailyPrefix);
    const int s = clampStars(v);
    if (day > 0 && dayNumber(day / 10000, day / 100 % 100, day % 100) == day && s > 0) {
      points += 1 + s;
    }
  });
  return int32_t(std::min<int64_t>(points, INT32_MAX));
}

const char* slotName(LookSlot s) {
  switch (s) {
    case LookSlot::Colour:
      return "Colour";
    case LookSlot::Hat:
      return "Hat";
    case LookSlot::Trail:
      return "Trail";
  }
  return "";
}

int rewardsEarned(std::span<const Reward> track, int32_t points) {
  return int(std::count_if(track.begin(), track.end(), [&](const Reward& r) { return r.points <= points; }));
}

int chosenLook(const Prefs& prefs, std::span<const Reward> track, LookSlot slot) {
  const int chosen = prefs.getInt(std::string(kLookPrefix) + slotName(slot));
  if (chosen < 1 || chosen > int(track.size())) {
    return 0;
  }
  const Reward& r = track[size_t(chosen - 1)];
  return r.slot == slot && r.points <= unlockPoints(prefs) ? chosen : 0;
}

bool toggleLook(Prefs& prefs, std::span<const Reward> track, int index) {
  if (index < 0 || index >= int(track.size()) || track[size_t(index)].points > unlockPoints(prefs)) {
    return false;
  }
  const LookSlot slot = track[size_t(index)].slot;
  const int next = chosenLook(prefs, track, slot) == index + 1 ? 0 : index + 1;
  return prefs.setInts({versionEntry(prefs), {std::string(kLookPrefix) + slotName(slot), next}});
}

}  // namespace bb
