/*
 * An environment variable, when set and non-empty, decides alone; otherwise GTK's settings files
 * under the user's config directory are scanned for switched-off animations.
 */
#include "app/SystemSettings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace bb {

namespace {

// GTK's own switch, as its settings.ini keeps it: "gtk-enable-animations = false" (or 0).
bool gtkAnimationsOff(const std::filesystem::path& ini) {
  // A file that cannot be opened yields no lines, so it ends as false, like one without the key.
  std::ifstream in(ini);
  std::string line;
  while (std::getline(in, line)) {
    std::erase_if(line, [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
    if (line.starts_with("gtk-enable-animations=")) {
      const std::string v = line.substr(line.find('=') + 1);
      return v == "0" || v == "false" || v == "FALSE" || v == "False";
    }
  }
  return false;
}

}  // namespace

// BB_REDUCED_MOTION=0 gives false before any file is read, overriding GTK; an empty value counts
// as unset.
bool systemAsksReducedMotion(const std::function<const char*(const char*)>& getenv) {
  if (const char* v = getenv("BB_REDUCED_MOTION"); v && *v) {
    return std::string(v) == "1";
  }
  std::filesystem::path config;
  if (const char* x = getenv("XDG_CONFIG_HOME"); x && *x) {
    config = x;
  } else if (const char* h = getenv("HOME"); h && *h) {
    config = std::filesystem::path(h) / ".config";
  } else {
    return false;
  }
  // Either file is enough: animations off for GTK 3 count even when the GTK 4 file says true.
  return gtkAnimationsOff(config / "gtk-4.0" / "settings.ini") || gtkAnimationsOff(config / "gtk-3.0" / "settings.ini");
}

}  // namespace bb
