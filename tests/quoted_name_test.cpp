// Names in messages: never a control byte raw, and quoted so that the shell takes them back.
#include "quoted_name.h"

#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

namespace qorscreen {
namespace {

TEST(QuotedName, TheShellsForm) {
  struct Case {
    std::string name;
    const char* quoted;
  };
  const Case cases[] = {
      {.name = "c.txt", .quoted = "'c.txt'"},
      {.name = "my form.txt", .quoted = "'my form.txt'"},
      {.name = "it's", .quoted = "'it'\\''s'"},
      {.name = "a\nb", .quoted = "'a'$'\\n''b'"},
      {.name = "x\x1b[2Jy", .quoted = "'x'$'\\033''[2Jy'"},
      {.name = "\t\r\x7f", .quoted = "$'\\t\\r\\177'"},
      {.name = "", .quoted = "''"},
      {.name = "b\xC3\xA4"
               "ckerei",
       .quoted = "'b\xC3\xA4"
                 "ckerei'"},  // bytes from 128 up stay
  };
  for (const Case& c : cases) EXPECT_EQ(QuotedName(c.name), c.quoted) << c.quoted;
}

// Before a place (FILE:ROW:COL), which editors read up to the colon, only a control byte calls for
// quotes.
TEST(QuotedName, PlaceNameQuotesOnlyWhereAControlByteIs) {
  EXPECT_EQ(PlaceName("my form.txt"), "my form.txt");
  EXPECT_EQ(PlaceName("it's"), "it's");
  EXPECT_EQ(PlaceName("a\nb"), "'a'$'\\n''b'");
}

// Elsewhere a name is quoted wherever a shell would not take it as one word unchanged.
TEST(QuotedName, ShownNameQuotesWhatAShellWouldSplitOrExpand) {
  const std::string plain[] = {"form.txt", "forms/a-1_b+c,d%e=f@g^h:i.BAS",
                               "b\xC3\xA4"
                               "ckerei",
                               "-"};
  for (const std::string& name : plain) EXPECT_EQ(ShownName(name), name);
  const std::string quoted[] = {" ",    "   ",  "my form.txt", "it's", "a\"b", "$HOME",
                                "`id`", "a\\b", "a;b",         "a|b",  "a&b",  "a<b",
                                "a>b",  "(a)",  "*",           "a?",   "[a]",  "{a}",
                                "~a",   "#a",   "a!",          "a\tb", "a\nb", ""};
  for (const std::string& name : quoted) EXPECT_EQ(ShownName(name), QuotedName(name)) << name;
}

// The shell itself reads every quoted name back to the same bytes.
TEST(QuotedName, BashTakesItBack) {
  const std::string names[] = {
      "a\nb", "it's 'quoted'", "\x01\x02 x \x1b", "$HOME `id` \\ *", std::string("\x7f\x1f", 2),
      "\t"};
  for (const std::string& name : names) {
    const RunResult r = RunProgram({"/bin/bash", "-c", "printf %s " + QuotedName(name)}, ".");
    EXPECT_EQ(r.status, 0) << QuotedName(name);
    EXPECT_EQ(r.out, name) << QuotedName(name);
  }
}

}  // namespace
}  // namespace qorscreen
