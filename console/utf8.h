// UTF-8, the encoding of the terminal's text and of screen images drawn in an editor here: a
// character's bytes, and a decoder that reads them a byte at a time, as they come.
#pragma once

#include <string>

namespace console {

// The UTF-8 bytes of cp.
std::string Utf8(char32_t cp);

// Takes bytes one by one and tells when they make a character. Only well-formed UTF-8 makes one:
// no overlong form, no surrogate, nothing past U+10FFFF, no stray or missing continuation byte.
class Utf8Decoder {
 public:
  enum class Step {
    kMore,     // b began or continued a character, which needs more bytes
    kChar,     // b ended a character, now in Char()
    kInvalid,  // b begins no character: it is dropped
    kBroken,   // b cannot continue the character begun: that is dropped, and b is not taken
  };

  inline Step Feed(unsigned char b);
  char32_t Char() const { return char_; }
  // A character has begun and not ended: at the end of the bytes, it is cut off.
  bool Pending() const { return left_ > 0; }
  void Reset() { left_ = 0; }

 private:
  char32_t char_ = 0;
  int left_ = 0;              // continuation bytes still due
  unsigned char low_ = 0x80;  // the range the next continuation byte must lie in
  unsigned char high_ = 0xBF;
};

// Inline: it runs for every byte of a line drawn in UTF-8.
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
