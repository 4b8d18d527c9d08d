// The PC's codes of keys, the form console::PollKey delivers: one character for an ordinary key,
// or the character 0 and a scan code for an extended key. Each key the PC reports has one code,
// and each code one key: the characters 1 to 255, and the scan codes 3, 15-25, 30-38, 44-50,
// 59-68, 71-73, 75, 77 and 79-140.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "key.h"

namespace console {

// The code of key; "" when the PC reports no such key: a combination it has no code for (Ctrl+Up,
// Alt+comma), one it reports as another key (Shift+Up is Up), or a value that names no key.
std::string PcCode(const Key& key);

// The key of a code; nothing for a string that is no code the PC delivers.
std::optional<Key> PcKey(std::string_view code);

// The key whose code is the character c (1-255), such as a terminal sends it as one byte: 13 is
// Enter, 1 Ctrl+A, 127 Ctrl+Backspace, "a" the key a. NUL, which the PC reports as the extended
// key Ctrl+2, is that key.
Key KeyOfCharacterCode(std::uint8_t c);

}  // namespace console
