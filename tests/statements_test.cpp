#include <gtest/gtest.h>

#include "console.h"
#include "qorscreen.h"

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
