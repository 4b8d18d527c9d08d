#include "utf8_text.h"

#include <cstddef>
#include <cstdio>

#include "cp437.h"
#include "utf8.h"

namespace qorscreen {

namespace {

constexpr char kStandIn = '?';

Failure Fault(int column, std::string detail) {
  return Failure(kTypeMismatch).AtColumn(column).WithDetail(std::move(detail));
}

}  // namespace

Cp437Line Cp437FromUtf8(std::string_view line) {
  Cp437Line result;
  // Never longer than the UTF-8: written in place, then cut to its length.
  std::string& out = result.text;
  out.assign(line.size(), '\0');
  char* to = out.data();
  const auto* from = reinterpret_cast<const unsigned char*>(line.data());
  const auto* end = from + line.size();
  console::Utf8Decoder decoder;
  bool inBadRun = false;  // the last column was bytes that are not UTF-8
  while (from < end) {
    if (*from < 0x80) {  // ASCII goes through as it is
      *to++ = static_cast<char>(*from++);
      inBadRun = false;
      continue;
    }
    // A character of two bytes or more.
    const int column = static_cast<int>(to - out.data()) + 1;
    auto step = console::Utf8Decoder::Step::kMore;
    const auto* begun = from;
    while (step == console::Utf8Decoder::Step::kMore && from < end) step = decoder.Feed(*from++);
    if (step == console::Utf8Decoder::Step::kChar) {
      inBadRun = false;
      const int b = console::Cp437Glyph(decoder.Char());
      if (b >= 0) {
        *to++ = static_cast<char>(b);
        continue;
      }
      char name[16];
      std::snprintf(name, sizeof name, "U+%04lX", static_cast<unsigned long>(decoder.Char()));
      result.faults.push_back(Fault(column, std::string(name) + " is not in code page 437"));
      *to++ = kStandIn;
      continue;
    }
    // Not UTF-8: a byte that begins nothing, a character cut off by the byte that follows (which
    // is read again) or by the end of the line. A run of such bytes is one fault in one column.
    if (step == console::Utf8Decoder::Step::kBroken) --from;
    if (from == begun) ++from;  // always a byte further
    decoder.Reset();
    if (inBadRun) continue;
    inBadRun = true;
    result.faults.push_back(Fault(column, "bytes that are not UTF-8"));
    *to++ = kStandIn;
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
  return result;
}

}  // namespace qorscreen
