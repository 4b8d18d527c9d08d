#include "cp437.h"

#include <cstddef>
#include <cstdint>

namespace console {

namespace {

// Every character that code page 437 shows has a code point below this one.
constexpr char32_t kPastLastGlyph = 0x2700;

// The byte that shows each code point, 0 where none does (byte 0 shows as a blank, which byte 32
// shows too). Made once, by the compiler.
constexpr auto kByteOf = [] {
  std::array<std::uint8_t, kPastLastGlyph> bytes{};
  for (std::size_t b = 1; b < kCp437.size(); ++b) {
    const char32_t cp = kCp437[b];
    // Each code point shows on one byte only, so the table has one answer for it.
    if (cp >= kPastLastGlyph || bytes[cp] != 0) throw "a code point shown twice";
    bytes[cp] = static_cast<std::uint8_t>(b);
  }
  return bytes;
}();

}  // namespace

int Cp437FromUnicode(char32_t cp) {
  const int b = cp < kPastLastGlyph ? kByteOf[cp] : 0;
  return b >= 0x80 ? b : -1;
}

int Cp437Glyph(char32_t cp) {
  constexpr char32_t kDel = 0x7F;
  if (cp <= kDel) return static_cast<int>(cp);
  const int b = cp < kPastLastGlyph ? kByteOf[cp] : 0;
  return b > 0 ? b : -1;
}

}  // namespace console
