// Keys and their PC codes: one to one over the codes the keyboard delivers, and the PC's own codes
// for the keys it has.
#include "pc_code.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "key.h"

namespace console {

void PrintTo(const Key& key, std::ostream* os) {
  *os << "{name " << static_cast<int>(key.name) << ", character " << static_cast<int>(key.character)
      << ", modifiers " << static_cast<int>(key.modifiers) << "}";
}

namespace {

std::string Extended(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

// The codes PollKey delivers, as its contract lists them: every character 1 to 255, and the
// character 0 with one of these scan codes.
std::set<std::string> DeliveredCodes() {
  std::set<std::string> codes;
  for (int c = 1; c <= 255; ++c) codes.insert(std::string(1, static_cast<char>(c)));
  const std::pair<int, int> scanRanges[] = {{3, 3},   {15, 25}, {30, 38}, {44, 50}, {59, 68},
                                            {71, 73}, {75, 75}, {77, 77}, {79, 140}};
  for (const auto& [first, last] : scanRanges)
    for (int s = first; s <= last; ++s) codes.insert(Extended(s));
  return codes;
}

// Every value a Key can hold.
template <typename Visit>
void ForEveryKey(Visit visit) {
  for (int name = 0; name <= static_cast<int>(KeyName::kPrintScreen); ++name)
    for (int character = 0; character <= 255; ++character)
      for (int modifiers = 0; modifiers <= 255; ++modifiers)
        visit(Key{.name = static_cast<KeyName>(name),
                  .character = static_cast<std::uint8_t>(character),
                  .modifiers = static_cast<std::uint8_t>(modifiers)});
}

TEST(PcCode, EveryDeliveredCodeIsTheCodeOfOneKey) {
  const std::set<std::string> delivered = DeliveredCodes();
  for (const std::string& code : delivered) {
    const std::optional<Key> key = PcKey(code);
    ASSERT_TRUE(key) << ::testing::PrintToString(code);
    EXPECT_EQ(PcCode(*key), code) << ::testing::PrintToString(code);
  }
  // Each key with a code is the one key of that code, and that code is one the keyboard delivers:
  // as many keys have a code as there are codes.
  std::map<std::string, Key> keyOf;
  ForEveryKey([&](const Key& key) {
    const std::string code = PcCode(key);
    if (code.empty()) return;
    EXPECT_TRUE(delivered.contains(code)) << ::testing::PrintToString(key);
    const auto [at, fresh] = keyOf.emplace(code, key);
    EXPECT_TRUE(fresh) << ::testing::PrintToString(key) << " and "
                       << ::testing::PrintToString(at->second) << " share "
                       << ::testing::PrintToString(code);
  });
  EXPECT_EQ(keyOf.size(), delivered.size());
}

TEST(PcCode, OtherStringsAreNoKey) {
  const std::set<std::string> delivered = DeliveredCodes();
  std::vector<std::string> others = {"", std::string(1, '\0'), "ab", std::string("\0\x48x", 3),
                                     std::string(2, '\0')};
  for (int s = 0; s <= 255; ++s)
    if (!delivered.contains(Extended(s))) others.push_back(Extended(s));
  for (const std::string& code : others)
    EXPECT_FALSE(PcKey(code)) << ::testing::PrintToString(code);
}

TEST(PcCode, TheKeyOfEachCharacterAsATerminalSendsIt) {
  for (int c = 1; c <= 255; ++c)
    EXPECT_EQ(KeyOfCharacterCode(static_cast<std::uint8_t>(c)),
              PcKey(std::string(1, static_cast<char>(c))))
        << c;
  EXPECT_EQ(KeyOfCharacterCode(0), CharacterKey('2', Key::kCtrl));  // NUL: the PC's Ctrl+2
}

// The PC's codes of some keys, from its keyboard's documented codes, and keys it has no code for.
TEST(PcCode, ThePcsOwnCodes) {
  const struct {
    Key key;
    std::string code;
  } cases[] = {
      {CharacterKey('a'), "a"},
      {CharacterKey('A'), "A"},
      {CharacterKey(' '), " "},
      {CharacterKey('~'), "~"},
      {CharacterKey(0x82), "\x82"},  // é in code page 437
      {CharacterKey(0xFF), "\xFF"},
      {NamedKey(KeyName::kEnter), "\r"},
      {NamedKey(KeyName::kTab), "\t"},
      {NamedKey(KeyName::kBackspace), "\b"},
      {NamedKey(KeyName::kEsc), "\x1b"},
      {NamedKey(KeyName::kBackspace, Key::kCtrl), "\x7f"},
      {CharacterKey('a', Key::kCtrl), "\x01"},
      {CharacterKey('j', Key::kCtrl), "\n"},
      {CharacterKey('z', Key::kCtrl), "\x1a"},
      {CharacterKey('\\', Key::kCtrl), "\x1c"},
      {CharacterKey('-', Key::kCtrl), "\x1f"},
      {CharacterKey('2', Key::kCtrl), Extended(3)},
      {NamedKey(KeyName::kTab, Key::kShift), Extended(15)},
      {CharacterKey('q', Key::kAlt), Extended(16)},
      {CharacterKey('p', Key::kAlt), Extended(25)},
      {CharacterKey('a', Key::kAlt), Extended(30)},
      {CharacterKey('l', Key::kAlt), Extended(38)},
      {CharacterKey('z', Key::kAlt), Extended(44)},
      {CharacterKey('m', Key::kAlt), Extended(50)},
      {CharacterKey('1', Key::kAlt), Extended(120)},
      {CharacterKey('=', Key::kAlt), Extended(131)},
      {NamedKey(KeyName::kF1), Extended(59)},
      {NamedKey(KeyName::kF10), Extended(68)},
      {NamedKey(KeyName::kHome), Extended(71)},
      {NamedKey(KeyName::kUp), Extended(72)},
      {NamedKey(KeyName::kPgUp), Extended(73)},
      {NamedKey(KeyName::kLeft), Extended(75)},
      {NamedKey(KeyName::kRight), Extended(77)},
      {NamedKey(KeyName::kEnd), Extended(79)},
      {NamedKey(KeyName::kDown), Extended(80)},
      {NamedKey(KeyName::kPgDn), Extended(81)},
      {NamedKey(KeyName::kIns), Extended(82)},
      {NamedKey(KeyName::kDel), Extended(83)},
      {NamedKey(KeyName::kF1, Key::kShift), Extended(84)},
      {NamedKey(KeyName::kF1, Key::kCtrl), Extended(94)},
      {NamedKey(KeyName::kF10, Key::kAlt), Extended(113)},
      {NamedKey(KeyName::kPrintScreen, Key::kCtrl), Extended(114)},
      {NamedKey(KeyName::kLeft, Key::kCtrl), Extended(115)},
      {NamedKey(KeyName::kRight, Key::kCtrl), Extended(116)},
      {NamedKey(KeyName::kEnd, Key::kCtrl), Extended(117)},
      {NamedKey(KeyName::kPgDn, Key::kCtrl), Extended(118)},
      {NamedKey(KeyName::kHome, Key::kCtrl), Extended(119)},
      {NamedKey(KeyName::kPgUp, Key::kCtrl), Extended(132)},
      {NamedKey(KeyName::kF11), Extended(133)},
      {NamedKey(KeyName::kF12), Extended(134)},
      {NamedKey(KeyName::kF11, Key::kShift), Extended(135)},
      {NamedKey(KeyName::kF12, Key::kCtrl), Extended(138)},
      {NamedKey(KeyName::kF12, Key::kAlt), Extended(140)},
      // No code: reported as another key, or not at all.
      {NamedKey(KeyName::kUp, Key::kShift), ""},  // the PC reports it as Up
      {NamedKey(KeyName::kUp, Key::kCtrl), ""},
      {NamedKey(KeyName::kRight, Key::kCtrl | Key::kShift), ""},
      {NamedKey(KeyName::kEnter, Key::kCtrl), ""},  // its code 10 is Ctrl+J's
      {CharacterKey('h', Key::kCtrl), ""},          // its code 8 is Backspace's
      {CharacterKey('A', Key::kCtrl), ""},
      {CharacterKey('Q', Key::kAlt), ""},
      {CharacterKey(',', Key::kAlt), ""},
      {CharacterKey('a', Key::kShift), ""},
      {CharacterKey(1), ""},     // a control character is the key that gives it
      {CharacterKey(0x7F), ""},  // Ctrl+Backspace's
      {CharacterKey(0), ""},
      {NamedKey(KeyName::kPrintScreen), ""},
      {Key{.name = KeyName::kEnter, .character = 'x'}, ""},  // a named key holds no character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PcCode(c.key), c.code) << ::testing::PrintToString(c.key);
    if (!c.code.empty()) {
      EXPECT_EQ(PcKey(c.code), c.key) << ::testing::PrintToString(c.code);
    }
  }
}

}  // namespace
}  // namespace console
