#include "statements.h"

#include <gtest/gtest.h>

#include "codes.h"
#include "cp437.h"
#include "errors.h"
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
      {"\tindent", "PRINT CHR$(9);\"indent\";"},  // TAB is not a blank
      {"a  b", "PRINT \"a  b\";"},
      {"\xC9\xCD\xBB", "PRINT \"\xC9\xCD\xBB\";"},                 // 8-bit bytes unchanged
      {"Say \"hi\"", "PRINT \"Say \";CHR$(34);\"hi\";CHR$(34);"},  // quotes cannot end the string
      {"\"", "PRINT CHR$(34);"},
      {"  \"x", "PRINT TAB( 3);CHR$(34);\"x\";"},
      {"a\nb\rc", "PRINT \"a\";CHR$(10);\"b\";CHR$(13);\"c\";"},  // nor line ends the line
      {"a\"\"", "PRINT \"a\";CHR$(34);CHR$(34);"},
      // Control bytes are never in a literal: a BASIC that lists the program would turn bytes
      // 11 to 31 into tokens there.
      {"a\x01\x1F\x7F\x0B", "PRINT \"a\";CHR$(1);CHR$(31);CHR$(127);CHR$(11);"},
      {" \x1A", "PRINT TAB( 2);CHR$(26);"},
      {"\x80\xFF", "PRINT \"\x80\xFF\";"},
      {"\":SYSTEM:\"", "PRINT CHR$(34);\":SYSTEM:\";CHR$(34);"},
  };
  for (const auto& [text, line] : cases) EXPECT_EQ(BuildPrintLine(text), line) << text;
}

TEST(Statements, LongestLineFitsOneMoreByteIsError5) {
  const std::size_t room = 32767 - std::string("PRINT \"\";").size();
  EXPECT_EQ(BuildPrintLine(std::string(room, 'a'))->size(), 32767u);
  // One more byte: no statement, which the conversion says as error 5.
  EXPECT_EQ(BuildPrintLine(std::string(room + 1, 'a')), std::nullopt);
  // Quotes grow the line: a text that is short enough as plain text may not be.
  EXPECT_EQ(BuildPrintLine(std::string(5000, '"')), std::nullopt);
}

// The lines of a row of items packed as a reader would by hand: each item on the line so far
// when "PRINT ", the items joined by ";" and the closing ";" stay within the line's room (255
// with its number and a blank, 253 without), else on a new line; every line numbered from first
// by step. Nothing, and error 6, when a line's number would pass 65529.
struct Packed {
  std::vector<std::string> lines;
  std::optional<ErrorCode> error;
  long next = 0;  // the number of the line after them, or the first past 65529
};
Packed PackedByHand(int row, const std::vector<std::string>& items, const Options& options) {
  Packed packed;
  long number = options.firstLineNumber;
  const auto numbered = [&](const std::string& statement) {
    if (!options.lineNumbers) return statement;
    if (number > kLastLineNumber && !packed.error) {
      packed.error = kOverflow;
      packed.next = number;
    }
    const std::string line = std::to_string(number) + ' ' + statement;
    number += options.lineNumberStep;
    return line;
  };
  packed.lines.push_back(numbered("LOCATE  " + std::to_string(row) + ",1"));
  std::string statement;
  const auto room = [&] {
    return options.lineNumbers ? 255 - (std::to_string(number).size() + 1) : 253;
  };
  for (const std::string& item : items) {
    if (!statement.empty() && statement.size() + 1 + item.size() + 1 > room()) {
      packed.lines.push_back(numbered(statement + ';'));
      statement.clear();
    }
    statement += statement.empty() ? "PRINT " + item : ';' + item;
  }
  if (!statement.empty()) packed.lines.push_back(numbered(statement + ';'));
  if (packed.error) packed.lines.clear();
  if (!packed.error) packed.next = number;
  return packed;
}

// Long runs of one byte that a literal cannot hold, one run after another and a short literal
// after them, in lines numbered across the lengths at which the number gains a digit (and the
// room shrinks) and past the last number: the same lines as packed by hand, in a list of lines
// and in the source's bytes alike.
TEST(Statements, RunsOfOneItemFillTheirLinesAsPackedByHand) {
  const auto item = [](char byte) { return "CHR$(" + std::to_string(byte & 0xFF) + ")"; };
  const std::vector<std::vector<std::pair<char, int>>> rows = {
      {{'\x1C', 2000}},
      {{'"', 1}, {'\x01', 700}, {'\x7F', 29}, {'"', 28}, {'a', 3}},
      {{'\x1C', 27}, {'"', 26}, {'\x1C', 54}, {'\x1C', 0}, {'z', 1}},
      {{'\x09', 1500}, {'x', 2}, {'\x1F', 333}},
  };
  const Options forms[] = {
      {},
      {.lineNumbers = true, .firstLineNumber = 0, .lineNumberStep = 1},
      {.lineNumbers = true, .firstLineNumber = 95, .lineNumberStep = 1},
      {.lineNumbers = true, .firstLineNumber = 9930, .lineNumberStep = 7},
      {.lineNumbers = true, .firstLineNumber = 99, .lineNumberStep = 9},
      {.lineNumbers = true, .firstLineNumber = 65500, .lineNumberStep = 1},
      {.lineNumbers = true, .firstLineNumber = 64000, .lineNumberStep = 65529},
  };
  for (const Options& options : forms)
    for (const auto& runs : rows) {
      std::string text;
      std::vector<std::string> items;
      for (const auto& [byte, count] : runs) {
        text.append(static_cast<std::size_t>(count), byte);
        if (!NeedsChr(byte)) {
          items.push_back('"' + std::string(static_cast<std::size_t>(count), byte) + '"');
        } else {
          for (int k = 0; k < count; ++k) items.push_back(item(byte));
        }
      }
      const Packed expected = PackedByHand(3, items, options);
      const std::string what =
          text.substr(0, 8) + " from " + std::to_string(options.firstLineNumber);
      std::vector<std::string> listed;
      SourceLines list(options);
      EXPECT_EQ(list.Append(SourceOfRow(3, text), listed), expected.error) << what;
      EXPECT_EQ(listed, expected.lines) << what;
      SourceBytes bytes;
      SourceLines inBytes(options);
      EXPECT_EQ(inBytes.Append(SourceOfRow(3, text), bytes), expected.error) << what;
      std::string joined;
      for (const std::string& line : expected.lines) joined += line + "\r\n";
      EXPECT_EQ(bytes.View(), joined) << what;
      if (options.lineNumbers) {
        EXPECT_EQ(list.NextLineNumber(), expected.next) << what;
        EXPECT_EQ(inBytes.NextLineNumber(), expected.next) << what;
      }
    }
}

}  // namespace
}  // namespace qorscreen

namespace qorscreen {
namespace {

TEST(Utf8Text, EveryCodePage437CharacterBecomesItsByte) {
  for (int b = 1; b < 256; ++b) {
    const std::string utf8 = console::Utf8(console::kCp437[static_cast<std::size_t>(b)]);
    EXPECT_EQ(Cp437FromUtf8(utf8).text, std::string(1, static_cast<char>(b))) << b;
  }
  // The control characters themselves go through as they are, as in an image without --utf8.
  EXPECT_EQ(Cp437FromUtf8("a\tb\x01\x7F").text, "a\tb\x01\x7F");
  EXPECT_EQ(Cp437FromUtf8("").text, "");
  EXPECT_TRUE(Cp437FromUtf8("a\tb").faults.empty());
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
    const Cp437Line line = Cp437FromUtf8(c.text);
    ASSERT_EQ(line.faults.size(), 1u) << ::testing::PrintToString(c.text);
    const Failure e = FailureOf(line.faults[0], "form.txt", 4);
    EXPECT_EQ(e.code(), kTypeMismatch);
    EXPECT_EQ(e.file(), "form.txt");
    EXPECT_EQ(e.row(), 4);
    EXPECT_EQ(e.column(), c.column) << ::testing::PrintToString(c.text);
    EXPECT_EQ(e.detail(), c.detail) << ::testing::PrintToString(c.text);
  }
}

// Every fault is found, each at its column, the text going on with one "?" for each: a run of
// bytes that are not UTF-8 is one fault.
TEST(Utf8Text, EveryFaultInALine) {
  const Cp437Line line = Cp437FromUtf8("\xE2\x82\xAC x \xFF\xFE\xC3 \xE2\x95\x94\xC3\xA3.");
  EXPECT_EQ(line.text, "? x ? \xC9?.");
  std::vector<std::pair<int, std::string>> faults;
  for (const CharacterFault& f : line.faults) faults.emplace_back(f.column, f.Detail());
  EXPECT_EQ(faults,
            (std::vector<std::pair<int, std::string>>{{1, "U+20AC is not in code page 437"},
                                                      {5, "bytes that are not UTF-8"},
                                                      {8, "U+00E3 is not in code page 437"}}));
}

}  // namespace
}  // namespace qorscreen
