#pragma once
// Preferences: integers under string keys in a JSON file. An absent key reads 0.
//
// Keys are read one by one: a value that is not a 32-bit integer (a string, a fraction, a newer
// version's list) reads as absent but is kept as it stands and written back unchanged, and a damaged
// file (cut short, edited by hand into bad JSON) still gives every "key": integer pair that can be
// found in it at the top level.
//
// Only a regular file (or none) at the path is ever read, renamed or replaced; anything else there (a
// directory, a device, a pipe, a symbolic link) is reported and left alone, and nothing is saved. A read
// takes at most kMaxFileSize bytes. An unreadable file reads as empty, a corrupt one as what could be
// salvaged from it; either is reported once on stderr, and before the first write over it, it is moved beside as
// "<file>.bad" (or the first free
// "<file>.bad.N"), so a failed read never destroys what a player had.
//
// A write never exposes a partial file: the text goes to a fresh temporary beside the file (unique
// name, O_EXCL|O_NOFOLLOW, the old file's permissions), is fsynced and renamed over the file, then the
// folder is fsynced. Every failure removes the temporary and leaves the old file as it was. Instances
// sharing one file each write whole files, so a reader sees one of them, never a mix or an empty file.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace bb {

class Prefs {
 public:
  static constexpr size_t kMaxFileSize = size_t(1) << 20;

  Prefs() = default;  // in memory only
  explicit Prefs(std::filesystem::path file);
  int getInt(std::string_view key) const;
  bool hasKey(std::string_view key) const;
  // Every key and its value, in key order.
  const std::map<std::string, int, std::less<>>& entries() const { return values_; }
  // Stores and writes the whole file at once; false (and reported) when the write failed.
  bool setInt(std::string_view key, int value);
  // Stores several keys and writes the file once, so they land together or not at all.
  bool setInts(std::initializer_list<std::pair<std::string_view, int>> values);
  // Values kept as they stand because they are not 32-bit integers (raw JSON text), in key order.
  const std::map<std::string, std::string, std::less<>>& keptAsIs() const { return other_; }
  const std::filesystem::path& path() const { return path_; }
  // The file was there but could not be used (corrupt, unreadable or not a regular file).
  bool loadFailed() const { return loadFailed_; }
  // Default location: $XDG_DATA_HOME/bounce-brawl/prefs.json, else ~/.local/share/...; in a browser,
  // /persistent/bounce-brawl/prefs.json on the page's persistent storage.
  static std::filesystem::path defaultPath();
  // Where files the game can make again are kept (the baked font atlas): $XDG_CACHE_HOME/bounce-brawl,
  // else ~/.cache/bounce-brawl; in a browser, beside the preferences on the persistent storage.
  static std::filesystem::path defaultCacheDir();

  // Test seam: asked before each system call of a write, with the call's name ("mkdir", "lstat",
  // "rename-bad", "open", "fchmod", "write", "fsync", "close", "rename", "fsync-dir"); a non-zero
  // answer fails that call with that errno.
  using FaultInjector = std::function<int(std::string_view call)>;
  void setFaultInjector(FaultInjector f) { fault_ = std::move(f); }

 private:
  bool write();
  bool keepCorrupt();
  int fault(const char* call) const { return fault_ ? fault_(call) : 0; }

  std::filesystem::path path_;
  std::map<std::string, int, std::less<>> values_;
  std::map<std::string, std::string, std::less<>> other_;  // raw JSON of values that are not integers
  bool corrupt_ = false;                                   // to be kept aside before the next write
  bool loadFailed_ = false;
  FaultInjector fault_;
};

}  // namespace bb
