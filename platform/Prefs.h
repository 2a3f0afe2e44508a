#pragma once
// Preferences: integers under string keys in a JSON file. Writes are atomic (temporary file, fsync,
// rename, fsync of the folder). An absent key reads 0. An unreadable or corrupt file reads as empty and
// is reported once on stderr; before the first write over it, it is kept beside as "<file>.bad", so a
// failed read never destroys what a player had.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace bb {

class Prefs {
 public:
  Prefs() = default;  // in memory only
  explicit Prefs(std::filesystem::path file);
  int getInt(std::string_view key) const;
  bool hasKey(std::string_view key) const;
  // Stores and writes the whole file at once; false (and reported) when the write failed.
  bool setInt(std::string_view key, int value);
  const std::filesystem::path& path() const { return path_; }
  bool loadFailed() const { return corrupt_; }
  // Default location: $XDG_DATA_HOME/bounce-brawl/prefs.json, else ~/.local/share/...
  static std::filesystem::path defaultPath();

 private:
  bool write();
  std::filesystem::path path_;
  std::map<std::string, int, std::less<>> values_;
  bool corrupt_ = false;
};

}  // namespace bb
