/*
 * Feeds short scenario texts to parseScenario and checks both of its results: a list of commands
 * in the order written, or an empty result with a message in `err`. The file name is passed in
 * separately from the stream and comes back at the front of each message, followed by the line
 * number. One test reads a good text and samples the parsed fields; the other runs a table of bad
 * texts, each paired with the start of its message.
 */
#include "app/Scenario.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace bb;

TEST(ScenarioParser, ReadsEveryCommand) {
  std::istringstream in(
      "# a comment\n"
      "at 3.5 click Play   # trailing comment\n"
      "at 3.5 invoke NextLevel\n"
      "\n"
      "at 4 press Char0\n"
      "at 4.05 press 540 300\n"
      "at 4.1 drag 0 -250\n"
      "at 4.6 release\n"
      "at 9 dump\n"
      "at 30 quit\n");
  std::string err;
  auto s = parseScenario(in, "s.txt", err);
  ASSERT_TRUE(s) << err;
  // Ten lines give eight commands, as the comment and the blank line add none. This stops the test
  // on a mismatch, since the indexing below would run past the end.
  ASSERT_EQ(s->commands.size(), 8u);
  EXPECT_EQ(s->commands[0].kind, ScenarioCommand::Click);
  EXPECT_EQ(s->commands[0].name, "Play");
  EXPECT_EQ(s->commands[0].line, 2);
  // Two numbers after press make a PressAt, while the "press Char0" before it takes a name.
  EXPECT_EQ(s->commands[3].kind, ScenarioCommand::PressAt);
  EXPECT_FLOAT_EQ(s->commands[3].y, 300.0f);
  EXPECT_EQ(s->commands[4].kind, ScenarioCommand::Drag);
  EXPECT_FLOAT_EQ(s->commands[4].y, -250.0f);
  EXPECT_DOUBLE_EQ(s->commands[7].at, 30.0);
}

TEST(ScenarioParser, ABadLineNamesTheFileTheLineAndWhatWasExpected) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Rows with a valid first line expect 2, proving that the number follows the faulty line.
  const Case cases[] = {
      {"at 1 quit\nquit\n", "s.txt:2: expected 'at SECONDS COMMAND'"},
      {"at x click Play\n", "s.txt:1: expected a time in seconds"},
      {"at -1 quit\n", "s.txt:1: expected a time in seconds"},
      {"at 1\n", "s.txt:1: expected a time and a command"},
      {"at 1 jump\n", "s.txt:1: expected a command (click, invoke"},
      {"at 1 click\n", "s.txt:1: expected 'click NAME'"},
      {"at 1 invoke Explode\n", "s.txt:1: expected an operation of MenuManager"},
      {"at 1 press 1 y\n", "s.txt:1: expected 'press NAME' or 'press X Y'"},
      {"at 1 drag 5\n", "s.txt:1: expected 'drag DX DY'"},
      {"at 1 release now\n", "s.txt:1: expected nothing after 'release'"},
      {"at 1 dump\nat 2 quit 3\n", "s.txt:2: expected nothing after 'quit'"},
      {"at nan quit\n", "s.txt:1: expected a time in seconds"},
      {"at 1 key\n", "s.txt:1: expected 'key NAME' or 'key NAME down|up'"},
      {"frame 0.016 540\n", "s.txt:1: expected 'frame SECONDS' or 'frame SECONDS WIDTH HEIGHT'"},
      {"frame -1\n", "s.txt:1: expected 'frame SECONDS'"},
      {"seed -3\n", "s.txt:1: expected 'seed N'"},
      {"size 0 960\n", "s.txt:1: expected 'size WIDTH HEIGHT'"},
      {"pref Level 1.5\n", "s.txt:1: expected 'pref KEY INTEGER'"},
      {"autoplay lazy now\n", "s.txt:1: expected 'autoplay' or 'autoplay SKILL'"},
      {"at 1 move 3\n", "s.txt:1: expected 'move X Y'"},
      {"at 1 stick 1\n", "s.txt:1: expected 'stick X Y'"},
      {"at 1 key f13\n", "s.txt:1: expected 'key NAME' or 'key NAME down|up'"},
      {"at 1 key up sideways\n", "s.txt:1: expected 'key NAME' or 'key NAME down|up'"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    // Fresh for each row, so an earlier message cannot satisfy a later check.
    std::string err;
    EXPECT_FALSE(parseScenario(in, "s.txt", err)) << c.text;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // and a row may give just the beginning of a long message.
    EXPECT_EQ(err.rfind(c.expected, 0), 0u) << "got: " << err;
  }
}
