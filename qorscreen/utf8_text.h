// Screen images drawn in a UTF-8 editor: each character becomes the code page 437 byte that shows
// it, the symbols of codes 1 to 31 and 127 included.
#pragma once

#include <string>
#include <string_view>

namespace qorscreen {

// The code page 437 bytes of one line of UTF-8 text. A character that code page 437 lacks, or
// bytes that are not UTF-8, raise error 13 "Type mismatch" at the column (in characters, from 1)
// where that character begins, saying which it was.
std::string Cp437FromUtf8(std::string_view line);

}  // namespace qorscreen
