#include "utf8_text.h"

#include <cstddef>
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
  // Never longer than the UTF-8: written in place, then cut to its length.
  std::string out(line.size(), '\0');
  char* to = out.data();
  const auto* from = reinterpret_cast<const unsigned char*>(line.data());
  const auto* end = from + line.size();
  console::Utf8Decoder decoder;
  while (from < end) {
    if (*from < 0x80) {  // ASCII goes through as it is
      *to++ = static_cast<char>(*from++);
      continue;
    }
    // A character of two bytes or more.
    const int column = static_cast<int>(to - out.data()) + 1;
    auto step = console::Utf8Decoder::Step::kMore;
    while (step == console::Utf8Decoder::Step::kMore && from < end) step = decoder.Feed(*from++);
    if (step != console::Utf8Decoder::Step::kChar) NotUtf8(column);  // cut off at the end too
    const int b = console::Cp437Glyph(decoder.Char());
    if (b < 0) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04lX", static_cast<unsigned long>(decoder.Char()));
      Fault(column, std::string(name) + " is not in code page 437");
    }
    *to++ = static_cast<char>(b);
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
  return out;
}

}  // namespace qorscreen
