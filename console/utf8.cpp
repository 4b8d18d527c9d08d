#include "utf8.h"

namespace console {

std::string Utf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

Utf8Decoder::Step Utf8Decoder::Feed(unsigned char b) {
  if (left_ > 0) {
    if (b < low_ || b > high_) {
      left_ = 0;
      return Step::kBroken;
    }
    char_ = char_ << 6 | (b & 0x3F);
    low_ = 0x80;
    high_ = 0xBF;
    return --left_ > 0 ? Step::kMore : Step::kChar;
  }
  if (b < 0x80) {
    char_ = b;
    return Step::kChar;
  }
  // The well-formed sequences: the lead byte fixes the length and the range of the byte after it,
  // which keeps out overlong forms (E0, F0), surrogates (ED) and values past U+10FFFF (F4).
  low_ = 0x80;
  high_ = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    left_ = 1, char_ = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    left_ = 2, char_ = b & 0x0F;
    if (b == 0xE0) low_ = 0xA0;
    if (b == 0xED) high_ = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    left_ = 3, char_ = b & 0x07;
    if (b == 0xF0) low_ = 0x90;
    if (b == 0xF4) high_ = 0x8F;
  } else {
    return Step::kInvalid;
  }
  return Step::kMore;
}

}  // namespace console
