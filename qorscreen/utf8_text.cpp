#include "utf8_text.h"

#include <cstddef>

#include "codes.h"
#include "cp437.h"

namespace qorscreen {

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

// Decodes the character at text[pos]; advances pos past it. Returns -1 for bytes that are not
// UTF-8: a stray continuation byte, a cut-off or overlong sequence, a surrogate, or a value past
// the last code point.
long Decode(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int extra;
  char32_t cp, least;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, least = 0x10000;
  } else {
    return -1;
  }
  if (pos + static_cast<std::size_t>(extra) >= text.size()) return -1;
  for (int i = 1; i <= extra; ++i) {
    const unsigned next = byte(pos + static_cast<std::size_t>(i));
    if ((next & 0xC0) != 0x80) return -1;
    cp = cp << 6 | (next & 0x3F);
  }
  if (cp < least || cp > kLastCodePoint || (cp >= kFirstSurrogate && cp <= kLastSurrogate))
    return -1;
  pos += static_cast<std::size_t>(extra) + 1;
  return static_cast<long>(cp);
}

}  // namespace

int Cp437Byte(char32_t character) {
  constexpr char32_t kDel = 0x7F;
  if (character <= kDel) return static_cast<int>(character);
  if (const int b = console::Cp437FromUnicode(character); b >= 0) return b;
  // The symbols that codes 1 to 31 and 127 show on the screen.
  for (int b = 1; b < ' '; ++b)
    if (console::kCp437[static_cast<std::size_t>(b)] == character) return b;
  return console::kCp437[kDel] == character ? static_cast<int>(kDel) : -1;
}

std::string Cp437FromUtf8(std::string_view line, Utf8Fault& fault) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t pos = 0; pos < line.size();) {
    const long cp = Decode(line, pos);
    const int b = cp < 0 ? -1 : Cp437Byte(static_cast<char32_t>(cp));
    if (b < 0) {
      fault.column = static_cast<int>(out.size()) + 1;
      fault.character = cp;
      throw BasicError(kTypeMismatch);
    }
    out += static_cast<char>(b);
  }
  return out;
}

}  // namespace qorscreen
