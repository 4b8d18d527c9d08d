// The key decoder: bytes from a terminal in, PC key codes out.
#include "keys.h"

#include <gtest/gtest.h>

#include "script_face.h"

namespace console {
namespace {

// Runs bytes through a fresh decoder in one Feed and one Decode, then drains the queue, so nothing
// left over from one case reaches the next. With expired true the decoder is told that nothing
// more is coming, which turns a lone Esc into a key; with false it stays pending. An empty result
// can therefore mean either bytes consumed without a key or bytes still waiting.
std::vector<std::string> DecodeAll(std::string_view bytes, bool expired = true) {
  // UTF-8 input with 127 as the erase character: this is why the table expects "\b" for "\x7f" and
  // a single key for "\xC3\xA9".
  KeyDecoder d(true, 127);
  d.Feed(bytes);
  d.Decode(expired);
  std::vector<std::string> keys;
  while (d.Ready()) keys.push_back(d.Take());
  return keys;
}

using Keys = std::vector<std::string>;

TEST(KeyDecoder, Table) {
  // The NUL case is built with a length because a plain literal would end at the NUL. Literals
  // such as "\x1b" "a" are split because a hex escape takes in every hex digit that follows it.
  const std::pair<std::string, Keys> cases[] = {
      // Ordinary keys.
      {"a", {"a"}},
      {"\r", {"\r"}},
      {"\t", {"\t"}},
      {"\x7f", {"\b"}},
      {"\b", {"\b"}},
      {std::string(1, '\0'), {Ext(3)}},
      // Arrows and editing keys, CSI and SS3 forms.
      {"\x1b[A", {Ext(72)}},
      {"\x1bOA", {Ext(72)}},
      {"\x1b[B", {Ext(80)}},
      {"\x1bOB", {Ext(80)}},
      {"\x1b[C", {Ext(77)}},
      {"\x1bOC", {Ext(77)}},
      {"\x1b[D", {Ext(75)}},
      {"\x1bOD", {Ext(75)}},
      {"\x1b[H", {Ext(71)}},
      {"\x1bOH", {Ext(71)}},
      {"\x1b[1~", {Ext(71)}},
      {"\x1b[7~", {Ext(71)}},
      {"\x1b[F", {Ext(79)}},
      {"\x1bOF", {Ext(79)}},
      {"\x1b[4~", {Ext(79)}},
      {"\x1b[8~", {Ext(79)}},
      {"\x1b[2~", {Ext(82)}},
      {"\x1b[3~", {Ext(83)}},
      {"\x1b[5~", {Ext(73)}},
      {"\x1b[6~", {Ext(81)}},
      // Function keys.
      {"\x1bOP", {Ext(59)}},
      {"\x1bOS", {Ext(62)}},
      {"\x1b[11~", {Ext(59)}},
      {"\x1b[14~", {Ext(62)}},
      {"\x1b[15~", {Ext(63)}},
      {"\x1b[17~", {Ext(64)}},
      {"\x1b[21~", {Ext(68)}},
      {"\x1b[23~", {Ext(133)}},
      {"\x1b[24~", {Ext(134)}},
      {"\x1b[[A", {Ext(59)}},
      {"\x1b[[E", {Ext(63)}},  // the Linux console's F1-F5
      {"\x1b[Z", {Ext(15)}},
      // Modifiers.
      {"\x1b[1;2P", {Ext(84)}},
      {"\x1b[1;2R", {Ext(86)}},
      {"\x1b[21;2~", {Ext(93)}},
      {"\x1b[1;5P", {Ext(94)}},
      {"\x1b[21;5~", {Ext(103)}},
      {"\x1b[1;3P", {Ext(104)}},
      {"\x1b[21;3~", {Ext(113)}},
      {"\x1b[23;2~", {Ext(135)}},
      {"\x1b[24;2~", {Ext(136)}},
      {"\x1b[23;5~", {Ext(137)}},
      {"\x1b[24;5~", {Ext(138)}},
      {"\x1b[23;3~", {Ext(139)}},
      {"\x1b[24;3~", {Ext(140)}},
      {"\x1b[1;5D", {Ext(115)}},
      {"\x1b[1;5C", {Ext(116)}},
      {"\x1b[1;5F", {Ext(117)}},
      {"\x1b[6;5~", {Ext(118)}},
      {"\x1b[1;5H", {Ext(119)}},
      {"\x1b[5;5~", {Ext(132)}},
      {"\x1b[1;2A", {Ext(72)}},
      {"\x1b[3;2~", {Ext(83)}},
      {"\x1b[1;5A", {}},
      {"\x1b[1;3C", {}},
      {"\x1b[2;5~", {}},          // no PC code: skipped
      {"\x1b[1;6C", {Ext(116)}},  // Ctrl+Shift counts as Ctrl
      // Alt + letters and digits.
      {"\x1bq", {Ext(16)}},
      {"\x1bP", {Ext(25)}},
      {"\x1b"
       "a",
       {Ext(30)}},
      {"\x1bL", {Ext(38)}},
      {"\x1bz", {Ext(44)}},
      {"\x1bm", {Ext(50)}},
      {"\x1b"
       "1",
       {Ext(120)}},
      {"\x1b"
       "0",
       {Ext(129)}},
      {"\x1b-", {Ext(130)}},
      {"\x1b=", {Ext(131)}},
      // UTF-8: one key with its code page 437 code, or nothing.
      {"\xC3\xA9", {"\x82"}},
      {"\xE2\x95\x90", {"\xCD"}},
      {"\xE2\x82\xAC", {}},
      {"x\xC3\xA9y", {"x", "\x82", "y"}},
      // Unknown sequences are consumed whole.
      {"\x1b[99~a", {"a"}},
      {"\x1b[?1;2c"
       "b",
       {"b"}},
      {"\x1b[1;2;3;4Hc", {"c"}},
      // Esc then a key.
      {"\x1b\x1b[A", {"\x1b", Ext(72)}},
      // A lone Esc once nothing more came.
      {"\x1b", {"\x1b"}},
  };
  for (const auto& [bytes, keys] : cases)
    EXPECT_EQ(DecodeAll(bytes), keys) << ::testing::PrintToString(bytes);
}

// Each start is the beginning of a longer sequence or UTF-8 character, so before the timeout no
// key may come out, not even Esc for "\x1b".
TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  for (const char* start :
       {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;5", "\x1bO", "\x1b[[", "\xC3", "\xE2\x95"})
    EXPECT_EQ(DecodeAll(start, false), Keys{}) << ::testing::PrintToString(start);
}

// One decoder must keep unfinished bytes from one Feed to the next. The parts join into
// "\x1b[24;5~", Ctrl+F12 with code 138, and "\xE2\x95\x90", which is 0xCD in code page 437.
TEST(KeyDecoder, SequenceSplitAcrossReads) {
  KeyDecoder d(true, 127);
  std::string keys;
  for (std::string_view part : {"\x1b", "[", "2", "4", ";5", "~", "\xE2", "\x95\x90"}) {
    d.Feed(part);
    // Passing true here would deliver the first part as a lone Esc and break the sequence apart.
    d.Decode(false);
    while (d.Ready()) keys += d.Take();
  }
  EXPECT_EQ(keys, Ext(138) + "\xCD");
}

TEST(KeyDecoder, LoneEscAfterTimeoutAndIncompleteSequencesDropped) {
  EXPECT_EQ(DecodeAll("\x1b[1;"), Keys{});
  // The same two bytes also begin SS3 keys such as "\x1bOA", so only the timeout settles it as
  // Alt+O. The top letter row runs from Q at 16 to P at 25, which puts O at 24.
  EXPECT_EQ(DecodeAll("\x1bO"), Keys{Ext(24)});  // Alt+O
}

TEST(KeyDecoder, ErasesAndEightBitLocale) {
  KeyDecoder d(false, 8);
  d.Feed("\x08\x7f\xe9");
  d.Decode(true);
  // Take is called without asking Ready, so the single Decode must have queued all three keys, one
  // per byte.
  EXPECT_EQ(d.Take(), "\b");
  EXPECT_EQ(d.Take(), "\x7f");  // not the erase character here
  EXPECT_EQ(d.Take(), "\xe9");  // bytes go through as they are
}

TEST(KeyDecoder, PositionReportTakenOutKeepingKeys) {
  KeyDecoder d(true, 127);
  d.Feed("ab\x1b[24;1Rc");
  // The report has to be taken before Decode, which reads the similar "\x1b[1;2R" as Shift+F3.
  const auto pos = d.TakePositionReport();
  // An ASSERT, since the next line dereferences pos.
  ASSERT_TRUE(pos);
  EXPECT_EQ(*pos, std::make_pair(24, 1));
  d.Decode(true);
  std::string keys;
  while (d.Ready()) keys += d.Take();
  // The keys typed before and after the report stay in order, with none of its bytes among them.
  EXPECT_EQ(keys, "abc");
}

}  // namespace
}  // namespace console
