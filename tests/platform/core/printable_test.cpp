// Messages show file and command-line text escaped, so nothing in it acts on the terminal or hides.
#include "platform/Printable.h"

#include <gtest/gtest.h>

namespace {

TEST(Printable, EscapesWhatDoesNotPrintAndKeepsTheRest) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Play", "Play"},
      {"barboolhavaifısek mavıcan", "barboolhavaifısek mavıcan"},  // UTF-8 text stays
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x1b[2J\x07", "\\x1B[2J\\x07"},
      {"tab\there\r\n", "tab\\there\\r\\n"},
      {"\x7f", "\\x7F"},
      {"\xEF\xBB\xBF"
       "at",
       "\\u{FEFF}at"},  // byte order mark
      {"\xE2\x80\xAE"
       "evil",
       "\\u{202E}evil"},  // right-to-left override
      {"\xC2\x9B"
       "31m",
       "\\u{009B}31m"},                     // C1 control sequence introducer
      {"\xC3", "\\xC3"},                    // cut short
      {"\xC0\xAF", "\\xC0\\xAF"},           // overlong
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // surrogate
      {"\xFF"
       "ok",
       "\\xFFok"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bb::printable(c.in), c.out) << c.out;
  }
}

// A huge token is shown by its start and its length, never whole, and never cut inside a character.
TEST(Printable, LongTextShowsItsStartAndLength) {
  const std::string huge(15u << 20, 'x');
  EXPECT_EQ(bb::printable(huge), std::string(512, 'x') + "... (15728640 bytes)");
  const std::string letters = std::string(511, 'a') + "\xC5\x9F" + std::string(100, 'b');
  EXPECT_EQ(bb::printable(letters), std::string(511, 'a') + "... (613 bytes)");
  EXPECT_EQ(bb::printable(std::string(512, 'c')), std::string(512, 'c'));
}

}  // namespace
