// Screen images drawn in a UTF-8 editor: each character becomes the code page 437 byte that shows
// it, the symbols of codes 1 to 31 and 127 included.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "codes.h"
#include "errors.h"

namespace qorscreen {

// A line of UTF-8 text in code page 437: one byte for each character, and error 13 "Type
// mismatch" for each character that code page 437 lacks and each run of bytes that are not
// UTF-8, at the column (in characters, from 1) where it begins, saying which it was. Such a
// character, or run, stands in the text as one "?".
struct Cp437Line {
  std::string text;
  std::vector<Failure> faults;
};
Cp437Line Cp437FromUtf8(std::string_view line);

}  // namespace qorscreen
