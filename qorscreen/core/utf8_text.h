// Screen images drawn in a UTF-8 editor: each character becomes the code page 437 byte that shows
// it, the symbols of codes 1 to 31 and 127 included; and the look, in an image read as bytes, for
// text that is UTF-8 all the same.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "errors.h"

namespace qorscreen {

// A character that code page 437 lacks, or a run of bytes that are not UTF-8, at a column of its
// row (in characters, from 1): error 13 "Type mismatch" there.
struct CharacterFault {
  int column = 0;
  char32_t character = 0;  // 0: bytes that are not UTF-8
  // Why: "U+20AC is not in code page 437", "bytes that are not UTF-8".
  std::string Detail() const;
  bool operator==(const CharacterFault&) const = default;
};

// The error that a fault is, in the file at the row.
Failure FailureOf(const CharacterFault& fault, std::string_view file, int row);

// A line of UTF-8 text in code page 437: one byte for each character, each fault standing in the
// text as one "?".
struct Cp437Line {
  std::string text;
  std::vector<CharacterFault> faults;
  // Where in text a byte 9 stands for the character that code page 437 shows for it (U+25CB),
  // rather than for a tab, in order: an editor shows it as one cell, not as a tab's blanks.
  std::vector<std::size_t> tabGlyphs{};
};
Cp437Line Cp437FromUtf8(std::string_view line);
// The same into `into`, whatever it held: its room is kept, so that a buffer used row after row is
// taken once.
void Cp437FromUtf8(std::string_view line, Cp437Line& into);

// Looks at an image read as bytes, row after row, for whether every byte above 127 belongs to a
// well-formed UTF-8 character: such an image was drawn in a UTF-8 editor and wants --utf8.
class Utf8Sniffer {
 public:
  void Row(int row, std::string_view line);
  // Every byte above 127 so far was part of a UTF-8 character, and there was one.
  bool LooksUtf8() const { return allUtf8_ && firstRow_ > 0; }
  // Where the first of them stands: its row and the column of its first byte.
  int FirstRow() const { return firstRow_; }
  int FirstColumn() const { return firstColumn_; }

 private:
  bool allUtf8_ = true;
  int firstRow_ = 0, firstColumn_ = 0;
};

}  // namespace qorscreen
