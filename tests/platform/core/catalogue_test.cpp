// The .po reader and the locale chain that picks a catalogue.
#include "platform/Catalogue.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/Locale.h"

using namespace bb;

TEST(Catalogue, ReadsWhatMsgfmtReads) {
  // The entries differ in one rule each: joined string pieces, escapes, a fuzzy flag, an empty
  // translation, a context and a plural. NEXT follows the plural entry without a blank line, so a
  // new msgid alone has to end the entry before it.
  const char* po = R"(# a comment
msgid ""
msgstr ""
"Language: fr\n"
"Content-Type: text/plain; charset=UTF-8\n"

#: somewhere.cpp:3
msgid "PLAY"
msgstr "JOUER"

msgid "SPLIT "
"OVER LINES"
msgstr "COUP"
"É EN DEUX"

msgid "ESCAPES"
msgstr "\"Q\" \\ \n"

#, fuzzy
msgid "GUESSED"
msgstr "DEVINÉ"

msgid "NOT YET"
msgstr ""

msgctxt "board"
msgid "BIG"
msgstr "GRAND"

msgid "ONE"
msgid_plural "MANY"
msgstr[0] "UN"
msgstr[1] "BEAUCOUP"
msgid "NEXT"
msgstr "SUIVANT"
)";
  std::vector<std::string> problems;
  const Catalogue c = Catalogue::parse(po, &problems);
  // The streamed front() is evaluated only when the check fails, that is when there is at least
  // one problem; on an empty vector it would be undefined.
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(c.header("Language"), "fr");
  EXPECT_EQ(c.translate("PLAY"), "JOUER");
  EXPECT_EQ(c.translate("SPLIT OVER LINES"), "COUPÉ EN DEUX");
  EXPECT_EQ(c.translate("ESCAPES"), "\"Q\" \\ \n");
  EXPECT_EQ(c.translate("NEXT"), "SUIVANT");
  // Fuzzy, untranslated and plural entries fall back to the English text.
  EXPECT_EQ(c.translate("GUESSED"), "GUESSED");
  EXPECT_EQ(c.translate("NOT YET"), "NOT YET");
  EXPECT_EQ(c.translate("ONE"), "ONE");
  EXPECT_EQ(c.translate("UNKNOWN"), "UNKNOWN");
  EXPECT_FALSE(c.has("BIG"));  // only under its context
  // PLAY, SPLIT OVER LINES, ESCAPES and NEXT are four of the five, so the fuzzy, untranslated and
  // plural entries cannot all have been stored.
  EXPECT_EQ(c.messages().size(), 5u);
}

TEST(Catalogue, ReportsMalformedLinesAndKeepsTheRest) {
  std::vector<std::string> problems;
  const Catalogue c = Catalogue::parse(
      "msgid \"A\"\nmsgstr \"B\nwhat is this\n\nmsgid \"C\"\nmsgstr \"\\q\"\n\nmsgid \"D\"\nmsgstr \"E\"\n", &problems);
  // An assertion rather than an expectation, because the lines below index the vector.
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0], "line 2: a keyword is followed by a malformed string");
  EXPECT_EQ(problems[1], "line 3: neither a keyword, a string nor a comment");
  EXPECT_EQ(problems[2], "line 6: a keyword is followed by a malformed string");
  EXPECT_EQ(c.translate("D"), "E");
}

struct LocaleCase {
  const char* name;
  std::map<std::string, std::string> env;
  const char* chosen;  // of en, fr, de, pt_BR, ja; "" for none
};

class LocaleChain : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleChain, PicksTheFirstLanguageAsked) {
  const LocaleCase& c = GetParam();
  // Stands in for the C function of that name, with null for an unset variable. The pointers lead
  // into the case's own map, which outlives the call.
  auto getenv = [&](const char* name) -> const char* {
    auto it = c.env.find(name);
    return it == c.env.end() ? nullptr : it->second.c_str();
  };
  // English is on offer, so the cases that expect "" prove that no match is reported as such and
  // not quietly turned into "en".
  const std::vector<std::string_view> available = {"en", "fr", "de", "pt_BR", "ja"};
  EXPECT_EQ(chooseLanguage(wantedLanguages(getenv), available), c.chosen);
}

// In language_list_first "xx" is not available, so the next entry "ja" wins over LANG. In
// region_falls_back_to_language the charset and modifier are dropped, "pt_PT" has no exact match,
// and the shared language "pt" leads to "pt_BR".
INSTANTIATE_TEST_SUITE_P(
    Table, LocaleChain,
    testing::Values(LocaleCase{"lang_alone", {{"LANG", "de_DE.UTF-8"}}, "de"},
                    LocaleCase{"lc_all_over_lang", {{"LC_ALL", "fr_FR.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "fr"},
                    LocaleCase{"lc_messages_over_lang", {{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "de_DE"}}, "ja"},
                    LocaleCase{"lc_all_over_lc_messages", {{"LC_ALL", "de_AT"}, {"LC_MESSAGES", "ja_JP"}}, "de"},
                    LocaleCase{"empty_lc_all_is_unset", {{"LC_ALL", ""}, {"LANG", "fr_CA"}}, "fr"},
                    LocaleCase{"language_list_first", {{"LANGUAGE", "xx:ja:fr"}, {"LANG", "de_DE.UTF-8"}}, "ja"},
                    LocaleCase{"language_ignored_under_c", {{"LANGUAGE", "fr"}, {"LC_ALL", "C.UTF-8"}}, ""},
                    LocaleCase{"posix_is_untranslated", {{"LANG", "POSIX"}}, ""}, LocaleCase{"nothing_set", {}, ""},
                    LocaleCase{"region_falls_back_to_language", {{"LANG", "pt_PT.UTF-8@euro"}}, "pt_BR"},
                    LocaleCase{"browser_tag", {{"LANG", "pt-br"}}, "pt_BR"},
                    LocaleCase{"unknown_language_then_locale", {{"LANGUAGE", "sv"}, {"LANG", "fr_FR"}}, "fr"},
                    LocaleCase{"none_matches", {{"LANG", "sv_SE.UTF-8"}}, ""}),
    [](const testing::TestParamInfo<LocaleCase>& i) { return std::string(i.param.name); });

// The numbers a player reads, written as their language writes them.
struct NumberCase {
  const char* name;
  const char* language;
  // Already a percentage, not a fraction: 150 is written as 150 percent, without scaling.
  long long n;
  const char* number;
  const char* percent;
};

class NumberFormat : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormat, GroupsThousandsAndPlacesThePercentSignAsTheLanguageWrites) {
  const NumberCase& c = GetParam();
  EXPECT_EQ(formatNumber(c.n, c.language), c.number);
  EXPECT_EQ(formatPercent(c.n, c.language), c.percent);
}

// Makes the otherwise invisible no-break space readable in the table. Neighbouring string literals
// are joined, so "12" NBSP "345" is one string.
#define NBSP "\u00A0"
// Spanish and Polish group only from five digits on: 1500 stays whole, 15000 becomes 15.000. The
// lowest long long has no positive counterpart in its type, so this row would expose a formatter
// that simply negates n before grouping.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberFormat,
    testing::Values(NumberCase{"en_small", "en", 999, "999", "999%"},
                    NumberCase{"en_thousands", "en", 1234567, "1,234,567", "1,234,567%"},
                    NumberCase{"en_negative", "en", -1234, "-1,234", "-1,234%"},
                    NumberCase{"en_zero", "en", 0, "0", "0%"},
                    NumberCase{"fr_space_and_spaced_percent", "fr", 12345, "12" NBSP "345", "12" NBSP "345" NBSP "%"},
                    NumberCase{"de_dot", "de", 1500, "1.500", "1.500" NBSP "%"},
                    NumberCase{"es_four_digits_stay_whole", "es", 1500, "1500", "1500" NBSP "%"},
                    NumberCase{"es_five_digits_grouped", "es", 15000, "15.000", "15.000" NBSP "%"},
                    NumberCase{"it_dot", "it", 2000, "2.000", "2.000%"},
                    NumberCase{"pt_BR_by_its_language", "pt_BR", 1000000, "1.000.000", "1.000.000%"},
                    NumberCase{"ru_space", "ru", 1234, "1" NBSP "234", "1" NBSP "234" NBSP "%"},
                    NumberCase{"pl_four_digits_stay_whole", "pl", 1234, "1234", "1234%"},
                    NumberCase{"pl_five_digits_grouped", "pl", 12345, "12" NBSP "345", "12" NBSP "345%"},
                    NumberCase{"tr_percent_first", "tr", 150, "150", "%150"},
                    NumberCase{"tr_dot", "tr", 1234, "1.234", "%1.234"},
                    NumberCase{"ja_comma", "ja", 1234, "1,234", "1,234%"},
                    NumberCase{"unknown_reads_as_english", "sv", 1234, "1,234", "1,234%"},
                    NumberCase{"lowest", "de", std::numeric_limits<long long>::min(), "-9.223.372.036.854.775.808",
                               "-9.223.372.036.854.775.808" NBSP "%"}),
    [](const testing::TestParamInfo<NumberCase>& i) { return std::string(i.param.name); });
#undef NBSP
