// A key as the PC keyboard reports it: a character, or a key with a name of its own, and the
// modifiers held with it. The key decoder makes one from what the terminal sends, once; the rest
// of the system reads it as a value. A key and its PC code name each other (pc_code.h): a key
// reads as the PC reports it, so Shift+Up, which the PC reports as Up, is the key Up.
#pragma once

#include <cstdint>

namespace console {

enum class KeyName : std::uint8_t {
  kCharacter,  // a key that types a character: Key::character
  kEnter,
  kTab,
  kBackspace,
  kEsc,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kIns,
  kDel,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kPrintScreen,  // the PC reports it with Ctrl only; no terminal sends it
  // What was typed types nothing: bytes that are no UTF-8 character, or a character that code
  // page 437 lacks. The PC has no code for it; an editor refuses it, as any key it does not take.
  kTypesNothing,
};

struct Key {
  // The modifiers, as bits of Key::modifiers.
  static constexpr std::uint8_t kShift = 1, kCtrl = 2, kAlt = 4;

  KeyName name = KeyName::kCharacter;
  // For a character: its byte in code page 437, a printable one (32-126 or 128-255); a control
  // character is the key of its own name or a letter with Ctrl (Ctrl+A is 1). 0 for a named key.
  std::uint8_t character = 0;
  std::uint8_t modifiers = 0;

  friend constexpr bool operator==(const Key&, const Key&) = default;
};

// The key that types ch, with modifiers.
constexpr Key CharacterKey(std::uint8_t ch, std::uint8_t modifiers = 0) {
  return {.name = KeyName::kCharacter, .character = ch, .modifiers = modifiers};
}
// A key with a name, with modifiers.
constexpr Key NamedKey(KeyName name, std::uint8_t modifiers = 0) {
  return {.name = name, .character = 0, .modifiers = modifiers};
}
// Function key n, 1 to 12.
constexpr KeyName FunctionKey(int n) {
  return static_cast<KeyName>(static_cast<int>(KeyName::kF1) + n - 1);
}
// The number of a function key, 1 to 12; 0 for any other key.
constexpr int FunctionNumber(KeyName name) {
  const int n = static_cast<int>(name) - static_cast<int>(KeyName::kF1) + 1;
  return n >= 1 && n <= 12 ? n : 0;
}

}  // namespace console
