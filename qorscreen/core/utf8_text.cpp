#include "utf8_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "byte_scan.h"
#include "cp437.h"
#include "utf8.h"

namespace qorscreen {

namespace {

constexpr char kStandIn = '?';

}  // namespace

std::string CharacterFault::Detail() const {
  if (character == 0) return "bytes that are not UTF-8";
  char name[16];
  std::snprintf(name, sizeof name, "U+%04lX", static_cast<unsigned long>(character));
  return std::string(name) + " is not in code page 437";
}

Failure FailureOf(const CharacterFault& fault, std::string_view file, int row) {
  return Failure(kTypeMismatch, std::string(file))
      .AtRow(row)
      .AtColumn(fault.column)
      .WithDetail(fault.Detail());
}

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
        if (b == '\t') result.tabGlyphs.push_back(static_cast<std::size_t>(column - 1));
        *to++ = static_cast<char>(b);
        continue;
      }
      result.faults.push_back({.column = column, .character = decoder.Char()});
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
    result.faults.push_back({.column = column});
    *to++ = kStandIn;
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
  return result;
}

void Utf8Sniffer::Row(int row, std::string_view line) {
  const auto high = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  std::size_t i = FindHigh(line);
  if (!allUtf8_ || i == line.size()) return;
  if (firstRow_ == 0) {
    firstRow_ = row;
    firstColumn_ = static_cast<int>(i) + 1;  // a byte's column: this is no --utf8 image
  }
  console::Utf8Decoder decoder;
  while (i < line.size()) {
    if (!high(line[i])) {
      ++i;
      continue;
    }
    auto step = console::Utf8Decoder::Step::kMore;
    while (step == console::Utf8Decoder::Step::kMore && i < line.size())
      step = decoder.Feed(static_cast<unsigned char>(line[i++]));
    if (step != console::Utf8Decoder::Step::kChar) {
      allUtf8_ = false;
      return;
    }
  }
}

}  // namespace qorscreen
