// Any bytes as the preferences file: reading never fails hard, a write after it always succeeds, the
// value written reads back, the keys that were read are kept, and an unreadable file is kept aside
// byte for byte, never lost.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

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
  const int other = p.getInt("Other");
  const bool hadOther = p.hasKey("Other");
  if (!p.setInt("LevelCount", 7)) __builtin_trap();
  bb::Prefs again(file);
  if (again.loadFailed() || again.getInt("LevelCount") != 7) __builtin_trap();
  if (hadOther && again.getInt("Other") != other) __builtin_trap();
  if (p.loadFailed() != fs::exists(dir / "prefs.json.bad")) __builtin_trap();
  if (p.loadFailed() && slurp(dir / "prefs.json.bad") != text) __builtin_trap();
  return 0;
}
