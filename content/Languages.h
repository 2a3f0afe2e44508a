#pragma once
// The languages the game speaks and their catalogues (content/po/*.po, built into the program).
#include <functional>
#include <span>
#include <string_view>

#include "platform/Catalogue.h"

namespace bb {

// English first, then the others. The preferences keep a choice as its place in this table, so
// new languages go at the end.
std::span<const LanguageEntry> languages();
// The table's entry for `code`, nullptr when the game has no such language.
const LanguageEntry* languageByCode(std::string_view code);
// The index of the language the environment asks for (see platform/Locale.h), English when none.
int systemLanguage(const std::function<const char*(const char*)>& getenv);
// The Japanese glyphs the catalogues use, cut from a Debian font when the game is built.
std::span<const unsigned char> japaneseFont();

}  // namespace bb
