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

  Step Feed(unsigned char b);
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

}  // namespace console
