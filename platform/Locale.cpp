/*
 * Turns the environment's locale settings into an ordered list of language codes, picks the best
 * available match, and writes whole numbers and percentages in a language's style. Tags are
 * normalised before they are compared, because matching is plain, case-sensitive string equality.
 * Number formatting is separate from that choice: it looks up a constant table by the part of the
 * code before the underscore, and keeps no state between calls.
 */
#include "platform/Locale.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace bb {

namespace {
std::string_view languagePart(std::string_view code) { return code.substr(0, code.find('_')); }
}  // namespace

std::string normaliseLanguage(std::string_view tag) {
  tag = tag.substr(0, tag.find_first_of(".@"));
  if (tag.empty() || tag == "C" || tag == "POSIX") {
    return {};
  }
  std::string out;
  bool region = false;
  // Letters after the first separator are all upper-cased, so "zh-hant-tw" becomes "zh_HANT_TW". A
  // digit rejects the whole tag: "es-419" gives an empty string.
  for (char c : tag) {
    if (c == '-' || c == '_') {
      region = true;
      out += '_';
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      out += static_cast<char>(region ? std::toupper(static_cast<unsigned char>(c))
                                      : std::tolower(static_cast<unsigned char>(c)));
    } else {
      return {};  // not a language tag
    }
  }
  return out;
}

std::vector<std::string> wantedLanguages(const std::function<const char*(const char*)>& getenv) {
  auto get = [&](const char* name) -> std::string_view {
    const char* v = getenv(name);
    return v ? std::string_view(v) : std::string_view();
  };
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    // A variable set to the empty string counts as unset, so the search goes on to the next name.
    if (!get(name).empty()) {
      locale = get(name);
      break;
    }
  }
  const std::string own = normaliseLanguage(locale);
  std::vector<std::string> out;
  if (own.empty()) {
    return out;
  }
  std::string_view list = get("LANGUAGE");
  while (!list.empty()) {
    const size_t colon = list.find(':');
    if (std::string code = normaliseLanguage(list.substr(0, colon)); !code.empty()) {
      out.push_back(std::move(code));
    }
    // The npos test ends the loop: npos + 1 wraps to 0, which would read the same list again
    // forever.
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  out.push_back(own);
  return out;
}

std::string chooseLanguage(std::span<const std::string> wanted, std::span<const std::string_view> available) {
  for (const std::string& w : wanted) {
    for (std::string_view a : available) {
      if (a == w) {
        return std::string(a);
      }
    }
    // Tried before the next wanted language: with "pt_PT", "en" wanted and "en", "pt_BR"
    // available, the result is "pt_BR".
    for (std::string_view a : available) {
      if (languagePart(a) == languagePart(w)) {
        return std::string(a);
      }
    }
  }
  return {};
}

namespace {

constexpr std::string_view kNoBreakSpace = "\u00A0";

struct NamedStyle {
  std::string_view language;
  NumberStyle style;
};
// Each language's common written form (as its national standards and the CLDR data have it).
constexpr NamedStyle kNumberStyles[] = {
    {"en", {",", 4, "", "%"}},
    {"ja", {",", 4, "", "%"}},
    {"fr", {kNoBreakSpace, 4, "", "\u00A0%"}},
    {"de", {".", 4, "", "\u00A0%"}},
    {"es", {".", 5, "", "\u00A0%"}},
    {"it", {".", 4, "", "%"}},
    {"pt", {".", 4, "", "%"}},
    {"ru", {kNoBreakSpace, 4, "", "\u00A0%"}},
    {"pl", {kNoBreakSpace, 5, "", "%"}},
    {"tr", {".", 4, "%", ""}},
};

// The digits of a whole number that is not negative, grouped by threes as the style asks.
std::string grouped(unsigned long long n, const NumberStyle& s) {
  std::string digits = std::to_string(n);
  if (int(digits.size()) < s.groupFrom) {
    return digits;
  }
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // Counts the digits still to come: for "1234567" marks go in at i = 1 (6 left) and i = 4 (3
    // left).
    if (i > 0 && (digits.size() - i) % 3 == 0) {
      out += s.group;
    }
    out += digits[i];
  }
  return out;
}

unsigned long long magnitude(long long n) {
  // Subtracting in unsigned arithmetic also handles the lowest long long, whose negation would
  // overflow as a signed value.
  return n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
}

}  // namespace

NumberStyle numberStyle(std::string_view language) {
  const std::string_view part = languagePart(language);
  for (const NamedStyle& n : kNumberStyles) {
    if (n.language == part) {
      return n.style;
    }
  }
  // The fallback is the first row, so English must stay at the top of the table.
  return kNumberStyles[0].style;
}

std::string formatNumber(long long n, std::string_view language) {
  return (n < 0 ? "-" : "") + grouped(magnitude(n), numberStyle(language));
}

std::string formatPercent(long long n, std::string_view language) {
  const NumberStyle s = numberStyle(language);
  return std::string(s.percentBefore) + formatNumber(n, language) + std::string(s.percentAfter);
}

}  // namespace bb
