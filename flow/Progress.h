#pragma once
// What a player keeps between runs, all of it in the preferences as integers under readable keys:
//   "Version"      the file's format (absent: the first format, which held only "LevelCount")
//   "LevelCount"   the level counter: the level being played; every level below it was won
//   "Stars.N"      the best stars (1-3) won on level N
//   "Daily.YYYYMMDD" the best stars won on that day's daily level
//   "Look.<slot>"  the chosen reward of a look slot (colour, hat, trail), 0 for none
//   "Seen.<kind>"  1 once the card that introduces a new kind of board or ring has been shown
// Each key is read by itself and checked on the way in (out of range reads as the nearest sound
// value, a key that names no level or day is passed over), so a hand-edited or half-damaged file
// keeps everything that still makes sense, and a write never needs more than the keys it changes.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/Prefs.h"

namespace bb {

constexpr int kPrefsVersion = 2;
constexpr int kMaxStars = 3;
constexpr const char* kVersionKey = "Version";
constexpr const char* kLevelCountKey = "LevelCount";

// Brings a file of an earlier format up to this one, in one write; a file of a later format is read
// as far as it can be and left at its own version. Nothing is written for a player with no file yet.
// True when the file was (or did not need to be) brought up to date.
bool migratePrefs(Prefs& prefs);

// The level being played (at least 1; an absent, zero or negative counter reads 1).
int levelReached(const Prefs& prefs);
bool storeLevel(Prefs& prefs, int level);
// The best stars of a level: 0 for one not won; a level below the counter was won, so at least 1.
int bestStars(const Prefs& prefs, int level);
// Keeps `stars` as the level's best if it beats it; false only when the write failed.
bool recordStars(Prefs& prefs, int level, int stars);

// A day as YYYYMMDD; 0 for a date that does not exist.
int dayNumber(int year, int month, int day);
// "YYYY-MM-DD" as YYYYMMDD, or 0 when it is not a real date in that form.
int parseDay(std::string_view text);
// "YYYY-MM-DD" of a YYYYMMDD day.
std::string dayText(int day);
// Days since 1970-01-01 of a real YYYYMMDD day.
int64_t dayIndex(int day);

// The daily level: one a day, the same for every player, since its level (from `first` to `last` of
// the ladder, a different one each next day) and its random seed come from the date alone.
int dailyLevel(int day, int first, int last);
uint64_t dailySeed(int day);
// The run's daily: the day the menu's Daily button plays (from the clock, or --daily), and the day
// being played (0 while the ladder is played).
struct DailyRun {
  int today = 0;
  int day = 0;
};

// The best stars of that day's daily level (0: not won).
int dailyBest(const Prefs& prefs, int day);
bool recordDaily(Prefs& prefs, int day, int stars);

// Points on the unlock track: each won level and each won daily gives one, and each of their best
// stars one more. Saturates at INT32_MAX.
int32_t unlockPoints(const Prefs& prefs);

// Whether the card introducing `kind` has been shown to this player, and marking it shown (false
// only when the write failed).
bool introSeen(const Prefs& prefs, std::string_view kind);
bool markIntroSeen(Prefs& prefs, std::string_view kind);

// One reward of the unlock track, in the order it is earned.
enum class LookSlot : uint8_t { Colour, Hat, Trail };
struct Reward {
  const char* name;  // shown on the unlock screen
  LookSlot slot;
  int32_t points;  // unlock points needed
};
inline constexpr LookSlot kLookSlots[] = {LookSlot::Colour, LookSlot::Hat, LookSlot::Trail};
const char* slotName(LookSlot s);  // "Colour", "Hat", "Trail"
// How many rewards of the (ascending) track `points` has earned.
int rewardsEarned(std::span<const Reward> track, int32_t points);
// The chosen reward of a slot, as an index into the track plus one; 0 when none is chosen, or when
// the stored choice is not an earned reward of that slot.
int chosenLook(const Prefs& prefs, std::span<const Reward> track, LookSlot slot);
// Chooses reward `index` (0-based) of the track for its slot, or takes the slot's choice off when it
// is chosen already; refused (false) for a reward not yet earned.
bool toggleLook(Prefs& prefs, std::span<const Reward> track, int index);

}  // namespace bb
