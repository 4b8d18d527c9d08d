// The key decoder: bytes from a terminal in, keys out, each written here as its PC code (a key and
// its code name each other: pc_code_test.cpp), so that every case also says what PollKey gives.
#include "key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes.h"
#include "pc_code.h"

namespace console {
namespace {

std::vector<std::string> DecodeAll(std::string_view bytes, bool expired = true) {
  KeyDecoder d(true, 127);
  d.Feed(bytes);
  d.Decode(expired);
  std::vector<std::string> keys;
  while (d.Ready()) keys.push_back(PcCode(d.Take()));
  return keys;
}

using Keys = std::vector<std::string>;

// What types nothing (bytes that are no UTF-8 character, a character that code page 437 lacks):
// a key the PC has no code for, which an editor refuses.
const std::string kTypesNothing = PcCode(NamedKey(KeyName::kTypesNothing));

struct Case {
  std::string bytes;
  Keys keys;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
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
      {.bytes = "\xE2\x82\xAC", .keys = {kTypesNothing}},
      {.bytes = "x\xC3\xA9y", .keys = {"x", "\x82", "y"}},
      // Bytes that are no UTF-8 character: one key for each that begins none, and one for each
      // character broken off or cut short.
      {.bytes = "\xFF", .keys = {kTypesNothing}},
      {.bytes = "a\x80\xBF"
                "b",
       .keys = {"a", kTypesNothing, kTypesNothing, "b"}},
      {.bytes = "\xE2\x82x", .keys = {kTypesNothing, "x"}},
      {.bytes = "\xC3\xC3\xA9", .keys = {kTypesNothing, "\x82"}},
      {.bytes = "\xE2\x82", .keys = {kTypesNothing}},  // cut short when nothing more came
      {.bytes = "\xED\xA0\x80", .keys = {kTypesNothing, kTypesNothing, kTypesNothing}},
      {.bytes = "\xC3\x1b[A", .keys = {kTypesNothing, ExtendedKey(scan::kUp)}},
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
      // SS3 with modifiers: ESC O m X and ESC O 1 ; m X, as older xterms send them.
      {.bytes = "\x1bO1;2P", .keys = {ExtendedKey(scan::kShiftF1)}},
      {.bytes = "\x1bO2P", .keys = {ExtendedKey(scan::kShiftF1)}},
      {.bytes = "\x1bO5S", .keys = {ExtendedKey(scan::kCtrlF1 + 3)}},
      {.bytes = "\x1bO1;3Q", .keys = {ExtendedKey(scan::kAltF1 + 1)}},
      {.bytes = "\x1bO5C", .keys = {ExtendedKey(scan::kCtrlRight)}},
      {.bytes = "\x1bO2;2P"
                "e",
       .keys = {"e"}},  // a first parameter other than 1 names nothing, and nothing leaks
      // rxvt's modified tilde keys: $ Shift, ^ Ctrl, @ Ctrl+Shift; the next key stays a key.
      {.bytes = "\x1b[3$"
                "a",
       .keys = {ExtendedKey(scan::kDel), "a"}},
      {.bytes = "\x1b[2$", .keys = {ExtendedKey(scan::kIns)}},
      {.bytes = "\x1b[2^"
                "b",
       .keys = {"b"}},  // Ctrl+Ins: no PC code, skipped
      {.bytes = "\x1b[5^", .keys = {ExtendedKey(scan::kCtrlPgUp)}},
      {.bytes = "\x1b[6^", .keys = {ExtendedKey(scan::kCtrlPgDn)}},
      {.bytes = "\x1b[5@", .keys = {ExtendedKey(scan::kCtrlPgUp)}},
      {.bytes = "\x1b[7$", .keys = {ExtendedKey(scan::kHome)}},
      {.bytes = "\x1b[7^", .keys = {ExtendedKey(scan::kCtrlHome)}},
      {.bytes = "\x1b[8^", .keys = {ExtendedKey(scan::kCtrlEnd)}},
      {.bytes = "\x1b[11$", .keys = {ExtendedKey(scan::kShiftF1)}},
      {.bytes = "\x1b[21^", .keys = {ExtendedKey(scan::kCtrlF1 + 9)}},
      {.bytes = "\x1b[24@", .keys = {ExtendedKey(scan::kCtrlF12)}},
      {.bytes = "\x1b[23$", .keys = {ExtendedKey(scan::kShiftF11)}},
      {.bytes = "\x1b[1;2$"
                "y"
                "c",
       .keys = {"c"}},  // "$" after two parameters is an intermediate byte: the reply ends at y
      // The keypad in application mode.
      {.bytes = "\x1bOM", .keys = {"\r"}},
      {.bytes = "\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo", .keys = {"*", "+", ",", "-", ".", "/"}},
      {.bytes = "\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy",
       .keys = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {.bytes = "\x1bO2q", .keys = {"1"}},  // Shift leaves a keypad key as it is
      {.bytes = "\x1bO5q", .keys = {}},     // Ctrl gives it no PC code
  };
  return cases;
}

TEST(KeyDecoder, Table) {
  for (const Case& c : Cases())
    EXPECT_EQ(DecodeAll(c.bytes), c.keys) << ::testing::PrintToString(c.bytes);
}

// Decodes bytes fed in the parts that the cut positions make, reading after each part.
Keys DecodeInParts(std::string_view bytes, const std::vector<std::size_t>& cuts,
                   bool typedAsLines = false) {
  KeyDecoder d(true, 127);
  d.SetTypedAsLines(typedAsLines);
  Keys keys;
  std::size_t from = 0;
  auto feed = [&](std::size_t to, bool expired) {
    d.Feed(bytes.substr(from, to - from));
    d.Decode(expired);
    while (d.Ready()) keys.push_back(PcCode(d.Take()));
    from = to;
  };
  for (const std::size_t cut : cuts) feed(cut, false);
  feed(bytes.size(), true);
  return keys;
}

TEST(KeyDecoder, EveryCaseSplitAnywhereGivesTheSameKeys) {
  for (const Case& c : Cases()) {
    if (c.bytes.size() > 64) continue;  // the long parameter: split byte by byte below
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut)
      EXPECT_EQ(DecodeInParts(c.bytes, {cut}), c.keys)
          << ::testing::PrintToString(c.bytes) << " cut at " << cut;
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) everyByte.push_back(cut);
    EXPECT_EQ(DecodeInParts(c.bytes, everyByte), c.keys)
        << ::testing::PrintToString(c.bytes) << " byte by byte";
  }
}

struct LineCase {
  std::string bytes;
  bool typedAsLines;
  std::vector<std::size_t> cuts = {};
  Keys keys;
};

TEST(KeyDecoder, LineFeeds) {
  const std::string enter = "\r";
  const LineCase cases[] = {
      // A line feed is Enter however it comes: Ctrl-J, or Enter typed before raw mode was taken.
      {.bytes = "\n", .typedAsLines = false, .keys = {enter}},
      {.bytes = "\r\n", .typedAsLines = false, .keys = {enter}},
      {.bytes = "a\nb\n", .typedAsLines = false, .cuts = {2}, .keys = {"a", enter, "b", enter}},
      // Typed lines: LF is Enter, and CR LF counts once, also when a read ends between them.
      {.bytes = "\n", .typedAsLines = true, .keys = {enter}},
      {.bytes = "\n\n", .typedAsLines = true, .keys = {enter, enter}},
      {.bytes = "\r\n", .typedAsLines = true, .keys = {enter}},
      {.bytes = "\r\n", .typedAsLines = true, .cuts = {1}, .keys = {enter}},
      {.bytes = "a\r\nb\r\n",
       .typedAsLines = true,
       .cuts = {2, 6},
       .keys = {"a", enter, "b", enter}},
      {.bytes = "\r\r\n", .typedAsLines = true, .keys = {enter, enter}},
      {.bytes = "\r\n\n", .typedAsLines = true, .cuts = {1, 2}, .keys = {enter, enter}},
      {.bytes = "\ra\n", .typedAsLines = true, .keys = {enter, "a", enter}},
      // A key between CR and LF, or a sequence, makes the line feed an Enter of its own.
      {.bytes = "\r\x1b[A\n", .typedAsLines = true, .keys = {enter, ExtendedKey(scan::kUp), enter}},
      // Typed lines: Esc comes with the line's end, and both are keys.
      {.bytes = "\x1b\n", .typedAsLines = true, .keys = {"\x1b", enter}},
      {.bytes = "\x1b\r\n", .typedAsLines = true, .cuts = {1, 2}, .keys = {"\x1b", enter}},
      // Keys one by one: ESC CR is Alt+Enter, which has no PC code.
      {.bytes = "\x1b\ra", .typedAsLines = false, .keys = {"a"}},
      // CR inside a broken sequence still pairs with the line feed after it.
      {.bytes = "\x1b[1\r\n", .typedAsLines = true, .cuts = {4}, .keys = {enter}},
  };
  for (const LineCase& c : cases)
    EXPECT_EQ(DecodeInParts(c.bytes, c.cuts, c.typedAsLines), c.keys)
        << ::testing::PrintToString(c.bytes) << " typed as lines: " << c.typedAsLines;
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
    while (d.Ready()) keys += PcCode(d.Take());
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
  EXPECT_EQ(PcCode(d.Take()), "\b");
  EXPECT_EQ(PcCode(d.Take()), "\x7f");  // not the erase character here
  EXPECT_EQ(PcCode(d.Take()), "\xe9");  // bytes go through as they are
}

TEST(KeyDecoder, PositionReportTakenOutKeepingKeys) {
  KeyDecoder d(true, 127);
  d.Feed("ab\x1b[24;1Rc");
  const auto pos = d.TakePositionReport();
  ASSERT_TRUE(pos);
  EXPECT_EQ(*pos, std::make_pair(24, 1));
  d.Decode(true);
  std::string keys;
  while (d.Ready()) keys += PcCode(d.Take());
  EXPECT_EQ(keys, "abc");
}

}  // namespace
}  // namespace console
