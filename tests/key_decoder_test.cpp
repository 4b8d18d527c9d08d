// The key decoder: bytes from a terminal in, PC key codes out.
#include "key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes.h"

namespace console {
namespace {

std::vector<std::string> DecodeAll(std::string_view bytes, bool expired = true) {
  KeyDecoder d(true, 127);
  d.Feed(bytes);
  d.Decode(expired);
  std::vector<std::string> keys;
  while (d.Ready()) keys.push_back(d.Take());
  return keys;
}

using Keys = std::vector<std::string>;

struct Case {
  std::string bytes;
  Keys keys;
};

TEST(KeyDecoder, Table) {
  const Case cases[] = {
      // Ordinary keys.
      {.bytes = "a", .keys = {"a"}},
      {.bytes = "\r", .keys = {"\r"}},
      {.bytes = "\t", .keys = {"\t"}},
      {.bytes = "\x7f", .keys = {"\b"}},
      {.bytes = "\b", .keys = {"\b"}},
      {.bytes = std::string(1, '\0'), .keys = {ExtendedKey(scan::kCtrl2)}},
      // Arrows and editing keys, CSI and SS3 forms.
      {.bytes = "\x1b[A", .keys = {ExtendedKey(scan::kUp)}},
      {.bytes = "\x1bOA", .keys = {ExtendedKey(scan::kUp)}},
      {.bytes = "\x1b[B", .keys = {ExtendedKey(scan::kDown)}},
      {.bytes = "\x1bOB", .keys = {ExtendedKey(scan::kDown)}},
      {.bytes = "\x1b[C", .keys = {ExtendedKey(scan::kRight)}},
      {.bytes = "\x1bOC", .keys = {ExtendedKey(scan::kRight)}},
      {.bytes = "\x1b[D", .keys = {ExtendedKey(scan::kLeft)}},
      {.bytes = "\x1bOD", .keys = {ExtendedKey(scan::kLeft)}},
      {.bytes = "\x1b[H", .keys = {ExtendedKey(scan::kHome)}},
      {.bytes = "\x1bOH", .keys = {ExtendedKey(scan::kHome)}},
      {.bytes = "\x1b[1~", .keys = {ExtendedKey(scan::kHome)}},
      {.bytes = "\x1b[7~", .keys = {ExtendedKey(scan::kHome)}},
      {.bytes = "\x1b[F", .keys = {ExtendedKey(scan::kEnd)}},
      {.bytes = "\x1bOF", .keys = {ExtendedKey(scan::kEnd)}},
      {.bytes = "\x1b[4~", .keys = {ExtendedKey(scan::kEnd)}},
      {.bytes = "\x1b[8~", .keys = {ExtendedKey(scan::kEnd)}},
      {.bytes = "\x1b[2~", .keys = {ExtendedKey(scan::kIns)}},
      {.bytes = "\x1b[3~", .keys = {ExtendedKey(scan::kDel)}},
      {.bytes = "\x1b[5~", .keys = {ExtendedKey(scan::kPgUp)}},
      {.bytes = "\x1b[6~", .keys = {ExtendedKey(scan::kPgDn)}},
      // Function keys.
      {.bytes = "\x1bOP", .keys = {ExtendedKey(scan::kF1)}},
      {.bytes = "\x1bOS", .keys = {ExtendedKey(scan::kF1 + 3)}},
      {.bytes = "\x1b[11~", .keys = {ExtendedKey(scan::kF1)}},
      {.bytes = "\x1b[14~", .keys = {ExtendedKey(scan::kF1 + 3)}},
      {.bytes = "\x1b[15~", .keys = {ExtendedKey(scan::kF1 + 4)}},
      {.bytes = "\x1b[17~", .keys = {ExtendedKey(scan::kF1 + 5)}},
      {.bytes = "\x1b[21~", .keys = {ExtendedKey(scan::kF10)}},
      {.bytes = "\x1b[23~", .keys = {ExtendedKey(scan::kF11)}},
      {.bytes = "\x1b[24~", .keys = {ExtendedKey(scan::kF12)}},
      {.bytes = "\x1b[[A", .keys = {ExtendedKey(scan::kF1)}},
      {.bytes = "\x1b[[E", .keys = {ExtendedKey(scan::kF1 + 4)}},  // the Linux console's F1-F5
      {.bytes = "\x1b[Z", .keys = {ExtendedKey(scan::kShiftTab)}},
      // Modifiers.
      {.bytes = "\x1b[1;2P", .keys = {ExtendedKey(scan::kShiftF1)}},
      {.bytes = "\x1b[1;2R", .keys = {ExtendedKey(scan::kShiftF1 + 2)}},
      {.bytes = "\x1b[21;2~", .keys = {ExtendedKey(scan::kShiftF1 + 9)}},
      {.bytes = "\x1b[1;5P", .keys = {ExtendedKey(scan::kCtrlF1)}},
      {.bytes = "\x1b[21;5~", .keys = {ExtendedKey(scan::kCtrlF1 + 9)}},
      {.bytes = "\x1b[1;3P", .keys = {ExtendedKey(scan::kAltF1)}},
      {.bytes = "\x1b[21;3~", .keys = {ExtendedKey(scan::kAltF1 + 9)}},
      {.bytes = "\x1b[23;2~", .keys = {ExtendedKey(scan::kShiftF11)}},
      {.bytes = "\x1b[24;2~", .keys = {ExtendedKey(scan::kShiftF12)}},
      {.bytes = "\x1b[23;5~", .keys = {ExtendedKey(scan::kCtrlF11)}},
      {.bytes = "\x1b[24;5~", .keys = {ExtendedKey(scan::kCtrlF12)}},
      {.bytes = "\x1b[23;3~", .keys = {ExtendedKey(scan::kAltF11)}},
      {.bytes = "\x1b[24;3~", .keys = {ExtendedKey(scan::kAltF12)}},
      {.bytes = "\x1b[1;5D", .keys = {ExtendedKey(scan::kCtrlLeft)}},
      {.bytes = "\x1b[1;5C", .keys = {ExtendedKey(scan::kCtrlRight)}},
      {.bytes = "\x1b[1;5F", .keys = {ExtendedKey(scan::kCtrlEnd)}},
      {.bytes = "\x1b[6;5~", .keys = {ExtendedKey(scan::kCtrlPgDn)}},
      {.bytes = "\x1b[1;5H", .keys = {ExtendedKey(scan::kCtrlHome)}},
      {.bytes = "\x1b[5;5~", .keys = {ExtendedKey(scan::kCtrlPgUp)}},
      {.bytes = "\x1b[1;2A", .keys = {ExtendedKey(scan::kUp)}},
      {.bytes = "\x1b[3;2~", .keys = {ExtendedKey(scan::kDel)}},
      {.bytes = "\x1b[1;5A", .keys = {}},
      {.bytes = "\x1b[1;3C", .keys = {}},
      {.bytes = "\x1b[2;5~", .keys = {}},                               // no PC code: skipped
      {.bytes = "\x1b[1;6C", .keys = {ExtendedKey(scan::kCtrlRight)}},  // Ctrl+Shift counts as Ctrl
      // Alt + letters and digits.
      {.bytes = "\x1bq", .keys = {ExtendedKey(scan::kAltQ)}},
      {.bytes = "\x1bP", .keys = {ExtendedKey(scan::kAltQ + 9)}},
      {.bytes = "\x1b"
                "a",
       .keys = {ExtendedKey(scan::kAltA)}},
      {.bytes = "\x1bL", .keys = {ExtendedKey(scan::kAltA + 8)}},
      {.bytes = "\x1bz", .keys = {ExtendedKey(scan::kAltZ)}},
      {.bytes = "\x1bm", .keys = {ExtendedKey(scan::kAltZ + 6)}},
      {.bytes = "\x1b"
                "1",
       .keys = {ExtendedKey(scan::kAlt1)}},
      {.bytes = "\x1b"
                "0",
       .keys = {ExtendedKey(scan::kAlt1 + 9)}},
      {.bytes = "\x1b-", .keys = {ExtendedKey(scan::kAlt1 + 10)}},
      {.bytes = "\x1b=", .keys = {ExtendedKey(scan::kAlt1 + 11)}},
      // UTF-8: one key with its code page 437 code, or nothing.
      {.bytes = "\xC3\xA9", .keys = {"\x82"}},
      {.bytes = "\xE2\x95\x90", .keys = {"\xCD"}},
      {.bytes = "\xE2\x82\xAC", .keys = {}},
      {.bytes = "x\xC3\xA9y", .keys = {"x", "\x82", "y"}},
      // Unknown sequences are consumed whole.
      {.bytes = "\x1b[99~a", .keys = {"a"}},
      {.bytes = "\x1b[?1;2c"
                "b",
       .keys = {"b"}},
      {.bytes = "\x1b[1;2;3;4Hc", .keys = {"c"}},
      {.bytes = "\x1b[" + std::string(100000, '1') + "~d", .keys = {"d"}},
      // Esc then a key.
      {.bytes = "\x1b\x1b[A", .keys = {"\x1b", ExtendedKey(scan::kUp)}},
      // A lone Esc once nothing more came.
      {.bytes = "\x1b", .keys = {"\x1b"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecodeAll(c.bytes), c.keys) << ::testing::PrintToString(c.bytes);
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  for (const char* start :
       {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;5", "\x1bO", "\x1b[[", "\xC3", "\xE2\x95"})
    EXPECT_EQ(DecodeAll(start, false), Keys{}) << ::testing::PrintToString(start);
}

TEST(KeyDecoder, SequenceSplitAcrossReads) {
  KeyDecoder d(true, 127);
  std::string keys;
  for (std::string_view part : {"\x1b", "[", "2", "4", ";5", "~", "\xE2", "\x95\x90"}) {
    d.Feed(part);
    d.Decode(false);
    while (d.Ready()) keys += d.Take();
  }
  EXPECT_EQ(keys, ExtendedKey(scan::kCtrlF12) + "\xCD");
}

TEST(KeyDecoder, LoneEscAfterTimeoutAndIncompleteSequencesDropped) {
  EXPECT_EQ(DecodeAll("\x1b[1;"), Keys{});
  EXPECT_EQ(DecodeAll("\x1bO"), Keys{ExtendedKey(scan::kAltQ + 8)});  // Alt+O
}

TEST(KeyDecoder, ErasesAndEightBitLocale) {
  KeyDecoder d(false, 8);
  d.Feed("\x08\x7f\xe9");
  d.Decode(true);
  EXPECT_EQ(d.Take(), "\b");
  EXPECT_EQ(d.Take(), "\x7f");  // not the erase character here
  EXPECT_EQ(d.Take(), "\xe9");  // bytes go through as they are
}

TEST(KeyDecoder, PositionReportTakenOutKeepingKeys) {
  KeyDecoder d(true, 127);
  d.Feed("ab\x1b[24;1Rc");
  const auto pos = d.TakePositionReport();
  ASSERT_TRUE(pos);
  EXPECT_EQ(*pos, std::make_pair(24, 1));
  d.Decode(true);
  std::string keys;
  while (d.Ready()) keys += d.Take();
  EXPECT_EQ(keys, "abc");
}

}  // namespace
}  // namespace console
