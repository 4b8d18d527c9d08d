// Code page 437, the PC's 8-bit character set, and its Unicode forms.
#pragma once

#include <array>
#include <string>

namespace console {

extern const std::array<char32_t, 256> kCp437;
std::string Utf8(char32_t cp);
// The byte 0x80-0xFF that shows cp, or -1 when code page 437 has no such character there.
int Cp437FromUnicode(char32_t cp);

}  // namespace console
