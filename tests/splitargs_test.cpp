#include <gtest/gtest.h>

#include "qorscreen.h"

namespace qorscreen {
namespace {

struct SplitCase {
  const char* tail;
  int count;
  const char* word1;
  const char* word2;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.tail);
}

class SplitArgsCases : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitArgsCases, Words) {
  const SplitCase& c = GetParam();
  std::array<std::string, 3> words;
  int count = -1;
  const int max = 2;
  SplitArgs(count, words, max, c.tail);
  EXPECT_EQ(count, c.count);
  EXPECT_EQ(words[1], c.word1);
  EXPECT_EQ(words[2], c.word2);
}

INSTANTIATE_TEST_SUITE_P(
    Tails, SplitArgsCases,
    ::testing::Values(SplitCase{"", 0, "", ""}, SplitCase{"     ", 0, "", ""},
                      SplitCase{"in.txt", 1, "in.txt", ""},
                      SplitCase{"in.txt out.bas", 2, "in.txt", "out.bas"},
                      SplitCase{"a b c", 2, "a", "b"}, SplitCase{"  a   b   ", 2, "a", "b"},
                      SplitCase{"forms/a.txt out/a.bas", 2, "forms/a.txt", "out/a.bas"},
                      SplitCase{"/x", 1, "/x", ""}, SplitCase{"a/b", 1, "a/b", ""},
                      SplitCase{"a\tb", 1, "a\tb", ""}, SplitCase{"\tx", 1, "\tx", ""},
                      SplitCase{"c:\\dir\\in.txt", 1, "c:\\dir\\in.txt", ""},
                      SplitCase{"Forms.TXT \xE9t\xE9.bas", 2, "Forms.TXT", "\xE9t\xE9.bas"},
                      SplitCase{"a,b;c=d \"q\"", 2, "a,b;c=d", "\"q\""}));

TEST(SplitArgs, StopsAtTheWordBeyondMaxAndAppends) {
  std::array<std::string, 3> words{"", "pre-", ""};
  int count = 0;
  const int max = 1;
  SplitArgs(count, words, max, "one two");
  EXPECT_EQ(count, 1);
  EXPECT_EQ(words[1], "pre-one");
  EXPECT_EQ(words[2], "");
}

TEST(CommandTail, ArgumentsJoinedByBlanksUpToCarriageReturn) {
  struct Case {
    std::vector<std::string> args;
    std::string tail;
  };
  const Case cases[] = {
      {{}, ""},
      {{"in.txt", "out.bas"}, "in.txt out.bas"},
      {{"", "  a", "b"}, "a b"},  // leading blanks skipped, later ones kept
      {{"a\rb", "c"}, "a"},
      {{"Keep.Case"}, "Keep.Case"},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("qorscreen")};
    for (const auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    EXPECT_EQ(CommandTail(static_cast<int>(argv.size()), argv.data()), c.tail);
  }
}

TEST(ErrorText, FortyThreeTextsAndEmptyGaps) {
  FillErrorText();
  int filled = 0;
  for (const auto& t : ErrorText) filled += !t.empty();
  EXPECT_EQ(filled, 43);
  EXPECT_EQ(ErrorText[53], "File not found");
  EXPECT_EQ(ErrorText[75], "Path/File access error");
  EXPECT_EQ(ErrorText[69], "Communication-buffer overflow");
  for (int empty : {0, 1, 8, 12, 15, 17, 18, 21, 22, 23, 26, 28, 38, 41, 49, 60, 65, 66})
    EXPECT_EQ(ErrorText[static_cast<std::size_t>(empty)], "") << empty;
}

}  // namespace
}  // namespace qorscreen
