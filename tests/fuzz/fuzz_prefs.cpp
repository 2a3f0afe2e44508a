// Any bytes as the preferences file: reading never fails hard, the player's progress read from it is
// always in range, a migration and a write after it always succeed, the value written reads back,
// every key that was read (integer or kept as it stands) is kept, and an unreadable file is kept aside
// byte for byte, never lost.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "flow/Progress.h"
#include "platform/Prefs.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Memory-backed where there is one: every write fsyncs, and a disk would set the pace.
  static const fs::path dir = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                              ("bb-fuzz-prefs-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "prefs.json";
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::ofstream(file, std::ios::binary) << text;

  bb::Prefs p(file);
  const auto read = p.entries();
  const auto kept = p.keptAsIs();
  const bool loadFailed = p.loadFailed();
  static constexpr bb::Reward kTrack[] = {
      {"a", bb::LookSlot::Colour, 1}, {"b", bb::LookSlot::Hat, 3}, {"c", bb::LookSlot::Trail, 9}};
  auto inRange = [&](const bb::Prefs& q) {
    bool ok = bb::levelReached(q) >= 1 && bb::unlockPoints(q) >= 0;
    for (const int level : {1, 2, 3, bb::levelReached(q), bb::levelReached(q) - 1}) {
      ok = ok && bb::bestStars(q, level) >= 0 && bb::bestStars(q, level) <= bb::kMaxStars;
    }
    for (const bb::LookSlot s : bb::kLookSlots) {
      const int c = bb::chosenLook(q, kTrack, s);
      ok = ok && (c == 0 || (kTrack[c - 1].slot == s && kTrack[c - 1].points <= bb::unlockPoints(q)));
    }
    return ok && bb::dailyBest(q, bb::parseDay("2026-12-31")) <= bb::kMaxStars;
  };
  if (!inRange(p)) __builtin_trap();
  if (!bb::migratePrefs(p) || !inRange(p)) __builtin_trap();
  if (!p.setInt("LevelCount", 7)) __builtin_trap();
  if (!bb::recordStars(p, 2, 3) || bb::bestStars(p, 2) != 3) __builtin_trap();
  bb::Prefs again(file);
  if (again.loadFailed() || again.getInt("LevelCount") != 7 || bb::bestStars(again, 2) != 3) __builtin_trap();
  if (again.getInt(bb::kVersionKey) < bb::kPrefsVersion || !inRange(again)) __builtin_trap();
  for (const auto& [k, v] : read) {
    if (k != "LevelCount" && k != "Stars.2" && k != bb::kVersionKey && again.getInt(k) != v) __builtin_trap();
  }
  for (const auto& [k, raw] : kept) {
    const auto it = again.keptAsIs().find(k);
    if (k != "LevelCount" && k != "Stars.2" && k != bb::kVersionKey && it == again.keptAsIs().end()) __builtin_trap();
  }
  if (loadFailed != fs::exists(dir / "prefs.json.bad")) __builtin_trap();
  if (loadFailed && slurp(dir / "prefs.json.bad") != text) __builtin_trap();
  return 0;
}
