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

// How a language writes the numbers the player reads (whole ones: the game shows no fractions): the
// thousands mark (a no-break space where the language groups with a space), the fewest digits a
// number has before it is grouped (5 where "1234" stays whole but "12 345" is grouped), and the
// percent sign's place.
struct NumberStyle {
  std::string_view group = ",";
  int groupFrom = 4;
  std::string_view percentBefore, percentAfter = "%";
};
// The style of "ll" or "ll_CC" (by its language part); English's for a language not in the table.
NumberStyle numberStyle(std::string_view language);
// 1234567 -> "1,234,567" (en), "1.234.567" (de), "1 234 567" (fr, with no-break spaces).
std::string formatNumber(long long n, std::string_view language);
// 150 -> "150%" (en), "150 %" (fr, de), "%150" (tr).
std::string formatPercent(long long n, std::string_view language);

}  // namespace bb
