#include "pc_code.h"

#include <string_view>

#include "codes.h"

namespace console {

namespace {

// A code as one number: a character 1-255, or kExtended with a scan code; kNoCode for none.
constexpr int kExtended = 0x100;
constexpr int kNoCode = 0;
constexpr int Extended(int scanCode) {
  return kExtended | scanCode;
}

// DEL, the character of Ctrl+Backspace.
constexpr int kCtrlBackspace = 127;

// The codes of a key with a name: plain, and with each modifier alone (the PC has none for two
// modifiers together).
struct NamedCodes {
  KeyName name;
  int plain = kNoCode, shift = kNoCode, ctrl = kNoCode, alt = kNoCode;
};

constexpr NamedCodes FunctionCodes(int n) {  // n = 1..12
  if (n <= 10)
    return {.name = FunctionKey(n),
            .plain = Extended(scan::kF1 + n - 1),
            .shift = Extended(scan::kShiftF1 + n - 1),
            .ctrl = Extended(scan::kCtrlF1 + n - 1),
            .alt = Extended(scan::kAltF1 + n - 1)};
  return {.name = FunctionKey(n),
          .plain = Extended(scan::kF11 + n - 11),
          .shift = Extended(scan::kShiftF11 + n - 11),
          .ctrl = Extended(scan::kCtrlF11 + n - 11),
          .alt = Extended(scan::kAltF11 + n - 11)};
}

// Shift leaves the cursor keys as they are: the PC reports Shift+Up as Up, which is the key Up.
constexpr NamedCodes kNamedCodes[] = {
    {.name = KeyName::kEnter, .plain = key::kEnter},
    {.name = KeyName::kTab, .plain = key::kTab, .shift = Extended(scan::kShiftTab)},
    {.name = KeyName::kBackspace, .plain = key::kBackspace, .ctrl = kCtrlBackspace},
    {.name = KeyName::kEsc, .plain = key::kEsc},
    {.name = KeyName::kUp, .plain = Extended(scan::kUp)},
    {.name = KeyName::kDown, .plain = Extended(scan::kDown)},
    {.name = KeyName::kLeft, .plain = Extended(scan::kLeft), .ctrl = Extended(scan::kCtrlLeft)},
    {.name = KeyName::kRight, .plain = Extended(scan::kRight), .ctrl = Extended(scan::kCtrlRight)},
    {.name = KeyName::kHome, .plain = Extended(scan::kHome), .ctrl = Extended(scan::kCtrlHome)},
    {.name = KeyName::kEnd, .plain = Extended(scan::kEnd), .ctrl = Extended(scan::kCtrlEnd)},
    {.name = KeyName::kPgUp, .plain = Extended(scan::kPgUp), .ctrl = Extended(scan::kCtrlPgUp)},
    {.name = KeyName::kPgDn, .plain = Extended(scan::kPgDn), .ctrl = Extended(scan::kCtrlPgDn)},
    {.name = KeyName::kIns, .plain = Extended(scan::kIns)},
    {.name = KeyName::kDel, .plain = Extended(scan::kDel)},
    FunctionCodes(1),
    FunctionCodes(2),
    FunctionCodes(3),
    FunctionCodes(4),
    FunctionCodes(5),
    FunctionCodes(6),
    FunctionCodes(7),
    FunctionCodes(8),
    FunctionCodes(9),
    FunctionCodes(10),
    FunctionCodes(11),
    FunctionCodes(12),
    {.name = KeyName::kPrintScreen, .ctrl = Extended(scan::kCtrlPrintScreen)},
};

int CodeWith(const NamedCodes& codes, std::uint8_t modifiers) {
  switch (modifiers) {
    case 0:
      return codes.plain;
    case Key::kShift:
      return codes.shift;
    case Key::kCtrl:
      return codes.ctrl;
    case Key::kAlt:
      return codes.alt;
    default:
      return kNoCode;
  }
}

// The named key whose code this is.
std::optional<Key> NamedKeyOf(int code) {
  if (code == kNoCode) return std::nullopt;
  for (const NamedCodes& c : kNamedCodes)
    for (const std::uint8_t modifiers : {0, +Key::kShift, +Key::kCtrl, +Key::kAlt})
      if (CodeWith(c, modifiers) == code) return NamedKey(c.name, modifiers);
  return std::nullopt;
}

// Alt with a letter or a key of the digit row: the keys of each row of the main block, and the
// scan code of its first key.
struct AltRow {
  std::string_view keys;
  int firstScan;
};
constexpr AltRow kAltRows[] = {{"qwertyuiop", scan::kAltQ},
                               {"asdfghjkl", scan::kAltA},
                               {"zxcvbnm", scan::kAltZ},
                               {"1234567890-=", scan::kAlt1}};

// The control characters 28 to 31 come with Ctrl and these keys.
constexpr std::string_view kCtrlPunctuation = "\\]6-";
constexpr int kFirstCtrlPunctuation = 28;

bool Printable(std::uint8_t ch) {
  return (ch >= key::kFirstTyped && ch < kCtrlBackspace) || ch >= 0x80;
}

int CharacterCode(std::uint8_t ch, std::uint8_t modifiers) {
  switch (modifiers) {
    case 0:
      return Printable(ch) ? ch : kNoCode;
    case Key::kCtrl: {
      if (ch == '2') return Extended(scan::kCtrl2);
      if (ch >= 'a' && ch <= 'z') {
        // Ctrl+H, Ctrl+I and Ctrl+M give the codes of Backspace, Tab and Enter: those keys.
        const int code = ch - 'a' + 1;
        return NamedKeyOf(code) ? kNoCode : code;
      }
      const auto at = kCtrlPunctuation.find(static_cast<char>(ch));
      return ch != 0 && at != std::string_view::npos ? kFirstCtrlPunctuation + static_cast<int>(at)
                                                     : kNoCode;
    }
    case Key::kAlt:
      for (const AltRow& row : kAltRows)
        if (const auto at = row.keys.find(static_cast<char>(ch));
            ch != 0 && at != std::string_view::npos)
          return Extended(row.firstScan + static_cast<int>(at));
      return kNoCode;
    default:
      return kNoCode;
  }
}

int CodeOf(const Key& key) {
  if (key.name == KeyName::kCharacter) return CharacterCode(key.character, key.modifiers);
  if (key.character != 0) return kNoCode;  // not a value a named key takes
  for (const NamedCodes& c : kNamedCodes)
    if (c.name == key.name) return CodeWith(c, key.modifiers);
  return kNoCode;
}

std::optional<Key> KeyOf(int code) {
  if (const auto named = NamedKeyOf(code)) return named;
  if (code == Extended(scan::kCtrl2)) return CharacterKey('2', Key::kCtrl);
  if (code & kExtended) {
    const int scanCode = code & ~kExtended;
    for (const AltRow& row : kAltRows) {
      const int at = scanCode - row.firstScan;
      if (at >= 0 && at < static_cast<int>(row.keys.size()))
        return CharacterKey(static_cast<std::uint8_t>(row.keys[static_cast<std::size_t>(at)]),
                            Key::kAlt);
    }
    return std::nullopt;
  }
  if (code >= 1 && code <= 26)
    return CharacterKey(static_cast<std::uint8_t>('a' + code - 1), Key::kCtrl);
  if (code >= kFirstCtrlPunctuation &&
      code < kFirstCtrlPunctuation + static_cast<int>(kCtrlPunctuation.size()))
    return CharacterKey(
        static_cast<std::uint8_t>(
            kCtrlPunctuation[static_cast<std::size_t>(code - kFirstCtrlPunctuation)]),
        Key::kCtrl);
  if (code >= 1 && code <= 255 && Printable(static_cast<std::uint8_t>(code)))
    return CharacterKey(static_cast<std::uint8_t>(code));
  return std::nullopt;
}

}  // namespace

std::string PcCode(const Key& key) {
  const int code = CodeOf(key);
  if (code == kNoCode) return {};
  if (code & kExtended) return std::string{'\0', static_cast<char>(code & ~kExtended)};
  return std::string(1, static_cast<char>(code));
}

std::optional<Key> PcKey(std::string_view code) {
  if (code.size() == 1 && code[0] != '\0') return KeyOf(static_cast<unsigned char>(code[0]));
  if (code.size() == 2 && code[0] == '\0')
    return KeyOf(Extended(static_cast<unsigned char>(code[1])));
  return std::nullopt;
}

Key KeyOfCharacterCode(std::uint8_t c) {
  // Every character 1-255 is the code of a key.
  return c == 0 ? CharacterKey('2', Key::kCtrl) : *KeyOf(c);
}

}  // namespace console
