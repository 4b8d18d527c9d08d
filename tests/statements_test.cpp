#include <gtest/gtest.h>

#include "codes.h"
#include "cp437.h"
#include "generator.h"
#include "utf8_text.h"

namespace qorscreen {
namespace {

TEST(Statements, LocateLine) {
  EXPECT_EQ(BuildLocateLine(1), "LOCATE  1,1");
  EXPECT_EQ(BuildLocateLine(10), "LOCATE  10,1");
  EXPECT_EQ(BuildLocateLine(25), "LOCATE  25,1");
}

TEST(Statements, PrintLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"Add customers", "PRINT \"Add customers\";"},
      {"    2. Name", "PRINT TAB( 5);\"2. Name\";"},
      {" x", "PRINT TAB( 2);\"x\";"},
      {std::string(9, ' ') + "y", "PRINT TAB( 10);\"y\";"},
      {std::string(99, ' ') + "z", "PRINT TAB( 100);\"z\";"},
      {"\tindent", "PRINT \"\tindent\";"},  // TAB is not a blank
      {"a  b", "PRINT \"a  b\";"},
      {"\xC9\xCD\xBB", "PRINT \"\xC9\xCD\xBB\";"},                 // 8-bit bytes unchanged
      {"Say \"hi\"", "PRINT \"Say \";CHR$(34);\"hi\";CHR$(34);"},  // quotes cannot end the string
      {"\"", "PRINT CHR$(34);"},
      {"  \"x", "PRINT TAB( 3);CHR$(34);\"x\";"},
      {"a\nb\rc", "PRINT \"a\";CHR$(10);\"b\";CHR$(13);\"c\";"},  // nor line ends the line
      {"a\"\"", "PRINT \"a\";CHR$(34);CHR$(34);"},
      {"\":SYSTEM:\"", "PRINT CHR$(34);\":SYSTEM:\";CHR$(34);"},
  };
  for (const auto& [text, line] : cases) EXPECT_EQ(BuildPrintLine(text), line) << text;
}

TEST(Statements, LongestLineFitsOneMoreByteIsError5) {
  const std::size_t room = 32767 - std::string("PRINT \"\";").size();
  EXPECT_EQ(BuildPrintLine(std::string(room, 'a')).size(), 32767u);
  try {
    BuildPrintLine(std::string(room + 1, 'a'));
    FAIL() << "no error";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.code(), 5);
  }
  // Quotes grow the line: a text that is short enough as plain text may not be.
  EXPECT_THROW(BuildPrintLine(std::string(5000, '"')), BasicError);
}

}  // namespace
}  // namespace qorscreen

namespace qorscreen {
namespace {

TEST(Utf8Text, EveryCodePage437CharacterBecomesItsByte) {
  for (int b = 1; b < 256; ++b) {
    const std::string utf8 = console::Utf8(console::kCp437[static_cast<std::size_t>(b)]);
    EXPECT_EQ(Cp437FromUtf8(utf8), std::string(1, static_cast<char>(b))) << b;
  }
  // The control characters themselves go through as they are, as in an image without --utf8.
  EXPECT_EQ(Cp437FromUtf8("a\tb\x01\x7F"), "a\tb\x01\x7F");
  EXPECT_EQ(Cp437FromUtf8(""), "");
}

TEST(Utf8Text, FailuresNameTheColumnAndTheCharacter) {
  struct Case {
    std::string text;
    int column;  // in characters, from 1
    std::string detail = "bytes that are not UTF-8";
  };
  const Case cases[] = {
      {.text = "5 \xE2\x82\xAC", .column = 3, .detail = "U+20AC is not in code page 437"},
      {.text = "\xC3\xA9\xC3\xA3", .column = 2, .detail = "U+00E3 is not in code page 437"},
      {.text = "\xF0\x9F\x98\x80", .column = 1, .detail = "U+1F600 is not in code page 437"},
      {.text = "ab\x80", .column = 3},                // a stray continuation byte
      {.text = "\xC0\x80", .column = 1},              // an overlong NUL
      {.text = "\xE0\x80\xAF", .column = 1},          // an overlong slash
      {.text = "x\xED\xA0\x80", .column = 2},         // a surrogate
      {.text = "\xF4\x90\x80\x80", .column = 1},      // past U+10FFFF
      {.text = "\xE2\x95\x94\xE2\x95", .column = 2},  // cut off at the end
      {.text = "\xE2\x95x", .column = 1},             // cut off before a byte
      {.text = "\xF8\x88\x80\x80\x80", .column = 1},  // five-byte form
      {.text = "\xFF", .column = 1},
  };
  for (const Case& c : cases) {
    try {
      Cp437FromUtf8(c.text);
      ADD_FAILURE() << "no error for " << ::testing::PrintToString(c.text);
    } catch (const BasicError& e) {
      EXPECT_EQ(e.code(), kTypeMismatch);
      EXPECT_EQ(e.column(), c.column) << ::testing::PrintToString(c.text);
      EXPECT_EQ(e.detail(), c.detail) << ::testing::PrintToString(c.text);
    }
  }
}

}  // namespace
}  // namespace qorscreen
