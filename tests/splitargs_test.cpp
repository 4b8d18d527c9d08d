/*
 * Checks the front end of the program: how arguments become names and options, what a wrong
 * command line is told, and the fixed help and error texts. Most tests walk a table of cases and
 * attach the arguments or the value to each check, so a failure shows which case broke. SplitArgs
 * is called directly, while the CommandLine tests go through Read, which builds an argv as main
 * would get it. One check reads a plain command line after all the others, because options must
 * not carry over from one reading to the next.
 */
#include <gtest/gtest.h>

#include "codes.h"
#include "errors.h"
#include "options.h"
#include "start_up.h"

namespace qorscreen {
namespace {

// Names pass through byte for byte: blanks, tabs, line ends, backslashes and 8-bit bytes neither
// split nor trim them. An empty argument still takes its place, so {"", "out.bas"} counts 2 and
// "out.bas" stays the second name.
TEST(SplitArgs, EachArgumentIsOneName) {
  struct Case {
    std::vector<std::string> args;
    int count;
    const char* word1;
    const char* word2;
  };
  const Case cases[] = {
      {.args = {}, .count = 0, .word1 = "", .word2 = ""},
      {.args = {"in.txt"}, .count = 1, .word1 = "in.txt", .word2 = ""},
      {.args = {"in.txt", "out.bas"}, .count = 2, .word1 = "in.txt", .word2 = "out.bas"},
      {.args = {"a", "b", "c"}, .count = 2, .word1 = "a", .word2 = "b"},
      {.args = {"my form.txt", "out.bas"}, .count = 2, .word1 = "my form.txt", .word2 = "out.bas"},
      {.args = {"  lead", "trail  "}, .count = 2, .word1 = "  lead", .word2 = "trail  "},
      {.args = {"", "out.bas"}, .count = 2, .word1 = "", .word2 = "out.bas"},  // a missing name
      {.args = {"forms/a.txt", "/x"}, .count = 2, .word1 = "forms/a.txt", .word2 = "/x"},
      {.args = {"a\tb", "-"}, .count = 2, .word1 = "a\tb", .word2 = "-"},
      {.args = {"c:\\dir\\in.txt"}, .count = 1, .word1 = "c:\\dir\\in.txt", .word2 = ""},
      {.args = {"Forms.TXT", "\xE9t\xE9.bas"},
       .count = 2,
       .word1 = "Forms.TXT",
       .word2 = "\xE9t\xE9.bas"},
      {.args = {"a\rb"}, .count = 1, .word1 = "a\rb", .word2 = ""},
  };
  for (const Case& c : cases) {
    // Names are stored from index 1, so two names need three elements; element 0 is not checked.
    std::array<std::string, 3> words;
    // Starts at a count no case expects, so the empty list passes only if SplitArgs itself sets 0.
    int count = -1;
    const int max = 2;
    SplitArgs(count, words, max, c.args);
    EXPECT_EQ(count, c.count) << ::testing::PrintToString(c.args);
    EXPECT_EQ(words[1], c.word1) << ::testing::PrintToString(c.args);
    EXPECT_EQ(words[2], c.word2) << ::testing::PrintToString(c.args);
  }
}

// The name is added to what its element already holds: "pre-" and "one" give "pre-one". The caller
// must therefore pass empty strings to get plain names. With max 1 the count stays 1, so it
// doesn't tell that "two" was left over.
TEST(SplitArgs, StopsAtTheWordBeyondMaxAndAppends) {
  std::array<std::string, 3> words{"", "pre-", ""};
  int count = 0;
  const int max = 1;
  SplitArgs(count, words, max, {"one", "two"});
  EXPECT_EQ(count, 1);
  EXPECT_EQ(words[1], "pre-one");
  EXPECT_EQ(words[2], "");
}

// Takes its own copy of the arguments because argv needs writable char pointers. They point into
// that copy, which lives until the call has returned.
CommandLine Read(std::vector<std::string> args) {
  std::vector<char*> argv{const_cast<char*>("qorscreen")};
  for (auto& a : args) argv.push_back(a.data());
  // The closing null is in the vector but not in argc: for {"a", "b"} the vector holds four
  // pointers and argc is 3.
  argv.push_back(nullptr);
  return ReadCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
}

// Names keep their order wherever the options stand, and after "--" even "--number" is a name.
// Help wins over an earlier --version, and over a third name that would otherwise be a usage
// error.
TEST(CommandLine, OptionsAnywhereBeforeTheEnd) {
  struct Case {
    std::vector<std::string> args;
    // The defaults here let a case list only what its arguments change; all the rest is still
    // compared.
    Request request = Request::kConvert;
    std::vector<std::string> names = {};
    Options options = {};
  };
  // Bare --number turns numbering on and leaves the start and step at the defaults of Options.
  const Options numbered{.lineNumbers = true};
  const Case cases[] = {
      {.args = {"a", "b"}, .names = {"a", "b"}},
      {.args = {"--number", "a"}, .names = {"a"}, .options = numbered},
      {.args = {"a", "--number=100", "b"},
       .names = {"a", "b"},
       .options = {.lineNumbers = true, .firstLineNumber = 100}},
      {.args = {"--number=0,1"},
       .options = {.lineNumbers = true, .firstLineNumber = 0, .lineNumberStep = 1}},
      {.args = {"--number=65529,65529", "--utf8"},
       .options = {.lineNumbers = true,
                   .firstLineNumber = kLastLineNumber,
                   .lineNumberStep = kLastLineNumber,
                   .utf8Image = true}},
      // An optional value is attached with "=": a separate word is a name.
      {.args = {"--number", "5"}, .names = {"5"}, .options = numbered},
      {.args = {"--utf8", "--", "--odd.txt", "--number"},
       .names = {"--odd.txt", "--number"},
       .options = {.utf8Image = true}},
      {.args = {"-", "out.bas"}, .names = {"-", "out.bas"}},
      {.args = {"", "out.bas"}, .names = {"", "out.bas"}},
      {.args = {"a", "--help", "b"}, .request = Request::kHelp, .names = {"a", "b"}},
      {.args = {"--version"}, .request = Request::kVersion},
      {.args = {"--version", "--help"}, .request = Request::kHelp},
      {.args = {"-h"}, .request = Request::kHelp},
      {.args = {"a", "-V", "b"}, .request = Request::kVersion, .names = {"a", "b"}},
      {.args = {"--column-unit=byte", "a"},
       .names = {"a"},
       .options = {.columnUnit = ColumnUnit::kByte}},
      {.args = {"--column-unit=byte", "--column-unit=cell"}},  // the last one counts
      // A required value may stand in the next word.
      {.args = {"--column-unit", "byte", "a"},
       .names = {"a"},
       .options = {.columnUnit = ColumnUnit::kByte}},
      // Help is help, whatever the names.
      {.args = {"a", "b", "c", "--help"}, .request = Request::kHelp, .names = {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    const CommandLine line = Read(c.args);
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(line.request, c.request) << what;
    EXPECT_EQ(line.names, c.names) << what;
    EXPECT_EQ(line.options.lineNumbers, c.options.lineNumbers) << what;
    EXPECT_EQ(line.options.firstLineNumber, c.options.firstLineNumber) << what;
    EXPECT_EQ(line.options.lineNumberStep, c.options.lineNumberStep) << what;
    EXPECT_EQ(line.options.utf8Image, c.options.utf8Image) << what;
    EXPECT_EQ(line.options.columnUnit, c.options.columnUnit) << what;
  }
  // Reading a command line changes nothing that the next one reads.
  EXPECT_EQ(Read({"a"}).options, Options{});
}

// The whole message is compared, so a change of wording has to be made here too. With too many
// names the first surplus one is reported: "a b c d" complains of 'c'. A line end in a name is
// shown escaped, which keeps the message on one line.
TEST(CommandLine, WrongOptionsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* problem;
  };
  const Case cases[] = {
      {.args = {"--bogus", "a"}, .problem = "unrecognized option '--bogus'"},
      {.args = {"a", "-x"}, .problem = "invalid option -- 'x'"},
      {.args = {"--utf8=yes"}, .problem = "option '--utf8' doesn't allow an argument"},
      {.args = {"--help=all"}, .problem = "option '--help' doesn't allow an argument"},
      {.args = {"a", "--column-unit"}, .problem = "option '--column-unit' requires an argument"},
      {.args = {"--column-unit=bytes"},
       .problem = "invalid --column-unit value 'bytes': it is 'cell' or 'byte'"},
      {.args = {"--column-unit="},
       .problem = "invalid --column-unit value '': it is 'cell' or 'byte'"},
      {.args = {"a", "b", "c"}, .problem = "extra operand 'c'"},
      {.args = {"a", "b", "c", "d"}, .problem = "extra operand 'c'"},
      {.args = {"a", "--", "b", "-x\n"}, .problem = "extra operand '-x'$'\\n'"},
  };
  for (const Case& c : cases) {
    const CommandLine line = Read(c.args);
    EXPECT_EQ(line.request, Request::kUsageError) << c.problem;
    EXPECT_EQ(line.problem, c.problem);
  }
  // Each value breaks one rule: a number missing, out of range by one, too long for a 64-bit
  // integer, a third part, a wrong separator, or a blank at either end. The message quotes the
  // value whole, so "10,0" appears complete though only its step is wrong.
  for (const char* value : {"", "x", "-1", "65530", "10,0", "10,65530", "10,", ",10", "1,2,3",
                            "10;10", "99999999999999999999", " 10", "10 "}) {
    // Two names are allowed, so the value is the only thing to complain about.
    const CommandLine line = Read({std::string("--number=") + value, "a", "b"});
    EXPECT_EQ(line.request, Request::kUsageError) << value;
    EXPECT_EQ(line.problem, std::string("invalid --number value '") + value +
                                "': START is 0 to 65529, STEP 1 to 65529");
  }
}

TEST(CommandLine, HelpNamesEveryOptionWithin79Columns) {
  const std::string help = kHelpText;
  for (const char* option : {"--number[=START[,STEP]]", "--utf8", "--help", "--version", "--"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // Start moves to just past each line end, and the width is measured without it: a line end found
  // at 79 from start 0 is a line of 79 columns, which still fits.
  std::size_t start = 0;
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  // Text after the last line end would escape the width check above; this catches it.
  EXPECT_EQ(start, help.size());  // ends with a line end
}

// The count alone would miss a text filed under the wrong number, so three known places and the
// empty numbers are checked as well.
TEST(ErrorText, FortyThreeTextsAndEmptyGaps) {
  int filled = 0;
  for (const auto& t : ErrorText) filled += !t.empty();
  EXPECT_EQ(filled, 43);
  EXPECT_EQ(std::size(kErrorTable), 43u);
  EXPECT_EQ(ErrorText[kFileNotFound], "File not found");
  EXPECT_EQ(ErrorText[kPathFileAccess], "Path/File access error");
  EXPECT_EQ(ErrorText[kCommBufferOverflow], "Communication-buffer overflow");
  for (int empty : {0, 1, 8, 12, 15, 17, 18, 21, 22, 23, 26, 28, 38, 41, 49, 60, 65, 66})
    EXPECT_EQ(ErrorText[static_cast<std::size_t>(empty)], "") << empty;
}

}  // namespace
}  // namespace qorscreen
