// Screen images drawn in a UTF-8 editor: each character becomes the code page 437 byte that shows
// it, the symbols of codes 1 to 31 and 127 included.
#pragma once

#include <string>
#include <string_view>

namespace qorscreen {

// Where a line cannot become code page 437: the column (1-based, in characters) of the first
// character that fails, and that character, or -1 when the bytes there are not UTF-8.
struct Utf8Fault {
  int column = 0;
  long character = -1;
};

// The code page 437 bytes of one line of UTF-8 text. On a failure, fault tells where and error
// 13 "Type mismatch" is raised.
std::string Cp437FromUtf8(std::string_view line, Utf8Fault& fault);

// The code page 437 byte that shows the character, or -1: ASCII as itself, the rest from the
// code page's glyphs, among them those of the control codes 1 to 31 and 127.
int Cp437Byte(char32_t character);

}  // namespace qorscreen
