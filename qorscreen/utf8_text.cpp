/*
 * Feeds a line to a decoder byte by byte, collecting one code page 437 byte per character, and
 * throws at the first one it cannot convert.
 */
#include "utf8_text.h"

#include <cstdio>

#include "codes.h"
#include "cp437.h"
#include "utf8.h"

namespace qorscreen {

namespace {

[[noreturn]] void Fault(int column, std::string detail) {
  throw BasicError(kTypeMismatch).AtColumn(column).WithDetail(std::move(detail));
}

[[noreturn]] void NotUtf8(int column) {
  Fault(column, "bytes that are not UTF-8");
}

}  // namespace

std::string Cp437FromUtf8(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  console::Utf8Decoder decoder;
  for (const char byte : line) {
    // Each finished character adds exactly one byte to out, so after "ab" every byte of the next
    // character, however many, gives column 3.
    const int column = static_cast<int>(out.size()) + 1;
    switch (decoder.Feed(static_cast<unsigned char>(byte))) {
      case console::Utf8Decoder::Step::kMore:
        break;
      case console::Utf8Decoder::Step::kChar:
        if (const int b = console::Cp437Glyph(decoder.Char()); b >= 0) {
          out += static_cast<char>(b);
        } else {
          char name[16];
          std::snprintf(name, sizeof name, "U+%04lX", static_cast<unsigned long>(decoder.Char()));
          Fault(column, std::string(name) + " is not in code page 437");
        }
        break;
      case console::Utf8Decoder::Step::kInvalid:
      case console::Utf8Decoder::Step::kBroken:
        NotUtf8(column);
    }
  }
  // An unfinished sequence adds nothing to out and raises nothing in the loop; without this check
  // it would vanish silently.
  if (decoder.Pending()) NotUtf8(static_cast<int>(out.size()) + 1);  // cut off at the end
  return out;
}

}  // namespace qorscreen
