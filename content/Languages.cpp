/*
 * Serves the table of languages and finds entries in it by code or from the environment. Both
 * lookups walk the one table that languages() builds, so an index from systemLanguage() is a place
 * in that same table.
 */
#include "content/Languages.h"

#include <array>
#include <string>
#include <vector>

#include "platform/Locale.h"

// Declared outside bb, so the definitions must be global too. Each array needs its own size
// constant, because sizeof cannot measure an array of unknown bound.
extern const unsigned char kPoFr[], kPoDe[], kPoEs[], kPoIt[], kPoPtBr[], kPoRu[], kPoPl[], kPoTr[], kPoJa[];
extern const std::size_t kPoFr_size, kPoDe_size, kPoEs_size, kPoIt_size, kPoPtBr_size, kPoRu_size, kPoPl_size,
    kPoTr_size, kPoJa_size;
extern const unsigned char kJapaneseFont[];
extern const std::size_t kJapaneseFont_size;

namespace bb {

namespace {
std::string_view text(const unsigned char* bytes, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes), size};
}
}  // namespace

std::span<const LanguageEntry> languages() {
  // Static, so the returned span and pointers to its entries stay valid after the call.
  static const std::array<LanguageEntry, 10> kLanguages = {{
      {"en", "English", ""},
      {"fr", "Français", text(kPoFr, kPoFr_size)},
      {"de", "Deutsch", text(kPoDe, kPoDe_size)},
      {"es", "Español", text(kPoEs, kPoEs_size)},
      {"it", "Italiano", text(kPoIt, kPoIt_size)},
      {"pt_BR", "Português (BR)", text(kPoPtBr, kPoPtBr_size)},
      {"ru", "Русский", text(kPoRu, kPoRu_size)},
      {"pl", "Polski", text(kPoPl, kPoPl_size)},
      {"tr", "Türkçe", text(kPoTr, kPoTr_size)},
      {"ja", "日本語", text(kPoJa, kPoJa_size)},
  }};
  return kLanguages;
}

const LanguageEntry* languageByCode(std::string_view code) {
  for (const LanguageEntry& l : languages()) {
    if (l.code == code) {
      return &l;
    }
  }
  return nullptr;
}

int systemLanguage(const std::function<const char*(const char*)>& getenv) {
  std::vector<std::string_view> codes;
  for (const LanguageEntry& l : languages()) {
    codes.push_back(l.code);
  }
  // The choice comes back as a code, so it is matched against the codes again to get its index.
  const std::string chosen = chooseLanguage(wantedLanguages(getenv), codes);
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == chosen) {
      return int(i);
    }
  }
  // Place 0 is English, which must therefore stay first.
  return 0;
}

std::span<const unsigned char> japaneseFont() { return {kJapaneseFont, kJapaneseFont_size}; }

}  // namespace bb
