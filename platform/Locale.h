#pragma once
// Which language the player reads: the environment's wish list as gettext reads it, matched
// against the catalogues the game has.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bb {

// The languages asked for, best first, normalised to "ll" or "ll_CC" (codeset and modifier
// dropped, "pt-BR" read as "pt_BR"). The locale is the first set one of LC_ALL, LC_MESSAGES and
// LANG; LANGUAGE's colon-separated list goes before it, except under the "C" or "POSIX" locale,
// which asks for the untranslated texts (an empty list).
std::vector<std::string> wantedLanguages(const std::function<const char*(const char*)>& getenv);

// "fr_CA.UTF-8@euro" -> "fr_CA", "pt-br" -> "pt_BR"; empty for "C", "POSIX" or nothing.
std::string normaliseLanguage(std::string_view tag);

// The first wanted language that `available` has: an exact match, else one of the same language
// ("pt_PT" takes "pt_BR", "fr" takes "fr_FR"). Empty when none matches.
std::string chooseLanguage(std::span<const std::string> wanted, std::span<const std::string_view> available);

}  // namespace bb
