// Lines drawn in UTF-8 read into code page 437, held against a reading written here from the
// rules alone, one byte at a time: random lines of ASCII, characters the code page has and has
// not, and bytes that are not UTF-8, at every place of the eight-byte words that ASCII is copied
// in, and in long lines at every place of the 64-byte blocks that well-formed text goes through.
#include "utf8_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "byte_scan.h"
#include "cp437.h"
#include "utf8.h"
#include "utf8_blocks.h"

namespace qorscreen {
namespace {

// The code page 437 byte that shows cp, looked for among the 255 glyphs; -1 when none does.
int GlyphByte(char32_t cp) {
  for (int b = 1; b < 256; ++b)
    if (console::kCp437[static_cast<std::size_t>(b)] == cp) return b;
  return -1;
}

// The rules: ASCII as it is; a well-formed character (no overlong form, no surrogate, nothing past
// U+10FFFF) as its byte, or a fault naming it; any other byte, with the continuation bytes that
// fit after it, not UTF-8, a run of such bytes one fault. Each fault a "?" at its column.
Cp437Line ByTheRules(const std::string& line) {
  Cp437Line result;
  bool inBadRun = false;
  std::size_t i = 0;
  const auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(line[k]); };
  while (i < line.size()) {
    const unsigned lead = byteAt(i);
    if (lead < 0x80) {
      result.text += static_cast<char>(lead);
      inBadRun = false;
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    std::size_t taken = 1;
    while (length > 0 && taken < length && i + taken < line.size()) {
      const unsigned b = byteAt(i + taken);
      if (b < (taken == 1 ? low : 0x80) || b > (taken == 1 ? high : 0xBF)) break;
      ++taken;
    }
    if (length > 0 && taken == length) {
      char32_t cp = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
      for (std::size_t k = 1; k < length; ++k) cp = cp << 6 | (byteAt(i + k) & 0x3F);
      i += length;
      inBadRun = false;
      const int b = GlyphByte(cp);
      if (b == '\t') result.tabGlyphs.push_back(result.text.size());
      if (b < 0) result.faults.push_back({static_cast<int>(result.text.size()) + 1, cp});
      result.text += b < 0 ? '?' : static_cast<char>(b);
      continue;
    }
    i += taken;
    if (inBadRun) continue;
    inBadRun = true;
    result.faults.push_back({static_cast<int>(result.text.size()) + 1, 0});
    result.text += '?';
  }
  return result;
}

TEST(Utf8Text, RandomLinesReadAsTheRulesSay) {
  std::mt19937 random(437);
  // Bytes that begin, continue and break characters at the edges of their ranges.
  const std::string edges =
      "\x80\x8F\x90\x9F\xA0\xBF\xC0\xC1\xC2\xDF\xE0\xE2\xED\xEF\xF0\xF4\xF5\xFF";
  const char32_t others[] = {0x80, 0xE3, 0x20AC, 0x2700, 0xFFFD, 0x1F600, 0x10FFFF};
  // One line after another into the same buffer, as the conversion does: each reading its own.
  Cp437Line reused;
  for (int n = 0; n < 20000; ++n) {
    std::string line;
    const std::size_t pieces = random() % 24;
    for (std::size_t p = 0; p < pieces; ++p) {
      switch (random() % 6) {
        case 0:  // a run of ASCII, long enough for whole words
          line.append(random() % 20, static_cast<char>(' ' + random() % 95));
          break;
        case 1:
          line += static_cast<char>(random() % 0x80);
          break;
        case 2:  // a character of the code page, the glyph of a tab among them
          line += console::Utf8(console::kCp437[1 + random() % 255]);
          break;
        case 3:
          line += console::Utf8(others[random() % std::size(others)]);
          break;
        case 4:
          line += edges[random() % edges.size()];
          break;
        default:
          line += static_cast<char>(random() % 256);
      }
    }
    const Cp437Line got = Cp437FromUtf8(line), expected = ByTheRules(line);
    ASSERT_EQ(got.text, expected.text) << ::testing::PrintToString(line);
    ASSERT_EQ(got.faults, expected.faults) << ::testing::PrintToString(line);
    ASSERT_EQ(got.tabGlyphs, expected.tabGlyphs) << ::testing::PrintToString(line);
    Cp437FromUtf8(line, reused);
    ASSERT_EQ(reused.text, expected.text) << ::testing::PrintToString(line);
    ASSERT_EQ(reused.faults, expected.faults) << ::testing::PrintToString(line);
    ASSERT_EQ(reused.tabGlyphs, expected.tabGlyphs) << ::testing::PrintToString(line);
  }
}

// What a long line is drawn in: characters that the code page has, of one, two and three bytes,
// the control bytes among them; and what breaks the blocks that such text goes through, each
// where the general reading must take over: characters the code page lacks (of two, three and
// four bytes), the glyph of a tab, NUL, stray and missing continuation bytes, overlong forms,
// surrogates, values past U+10FFFF and bytes that begin nothing.
struct LongLines {
  std::vector<std::string> drawn;
  std::vector<std::string> breaks = {
      std::string(1, '\0'),
      "\xE2\x97\x8B",  // U+25CB, the glyph of a tab
      "\xC2\x80",
      "\xDF\xBF",
      "\xC4\x80",  // two bytes the code page lacks
      "\xE2\x82\xAC",
      "\xE2\x9C\x80",
      "\xE2\xBF\xBF",
      "\xE3\x81\x82",
      "\xEF\xBF\xBD",
      "\xE0\xA0\x80",
      "\xED\x9F\xBF",
      "\xE1\x80\x80",  // three bytes of other leads
      "\xF0\x9F\x98\x80",
      "\xF4\x8F\xBF\xBF",  // four bytes
      "\x80",
      "\xBF",
      "\x80\x80\x80",  // stray continuation bytes
      "\xC3",
      "\xE2",
      "\xE2\x94",
      "\xF0\x9F\x98",  // cut before their end
      "\xC0\x80",
      "\xC1\xBF",
      "\xE0\x80\x80",
      "\xF0\x80\x80\x80",  // overlong
      "\xED\xA0\x80",
      "\xED\xBF\xBF",  // surrogates
      "\xF4\x90\x80\x80",
      "\xF5\x80\x80\x80",
      "\xF8",
      "\xFE",
      "\xFF",
  };
  LongLines() {
    for (int b = 1; b < 0x80; ++b) drawn.emplace_back(1, static_cast<char>(b));
    for (int b = 1; b < 256; ++b)
      if (b != '\t' && console::kCp437[b] >= 0x80)
        drawn.push_back(console::Utf8(console::kCp437[b]));
  }
};

// Random lines as long as several blocks, mostly drawn well and broken here and there, and lines
// of one character over and over (whose blocks end at the same places each time) broken at every
// place of the first blocks: the general reading must take over and hand back at each.
TEST(Utf8Text, LongLinesReadAsTheRulesSayAtEveryPlaceOfTheBlocks) {
  const LongLines kinds;
  std::mt19937 random(6437);
  std::vector<std::string> lines;
  const std::string fillers[] = {"a", "\xC3\xA9", "\xE2\x95\x90", "\xC3\xA9\xE2\x95\x90z"};
  for (const std::string& filler : fillers) {
    for (std::size_t place = 0; place <= 200; ++place) {
      const std::string& broken = kinds.breaks[random() % kinds.breaks.size()];
      std::string line;
      while (line.size() + filler.size() <= place) line += filler;
      line.append(place - line.size(), 'b');
      line += broken;
      while (line.size() < place + 140) line += filler;
      lines.push_back(line);
      // The same break as the line's last bytes, and the line cut at every length near a block.
      lines.push_back(line.substr(0, place) + broken);
    }
  }
  for (int n = 0; n < 3000; ++n) {
    std::string line;
    const std::size_t size = 60 + random() % 400;
    const int breaks = static_cast<int>(random() % 4);
    while (line.size() < size) {
      if (breaks > 0 && random() % (size / 8) < static_cast<unsigned>(breaks))
        line += kinds.breaks[random() % kinds.breaks.size()];
      else if (random() % 8 == 0)
        line.append(1 + random() % 70, static_cast<char>(' ' + random() % 95));
      else
        line += kinds.drawn[random() % kinds.drawn.size()];
    }
    lines.push_back(line);
  }
  Cp437Line reused;
  for (const std::string& line : lines) {
    const Cp437Line expected = ByTheRules(line);
    Cp437FromUtf8(line, reused);
    ASSERT_EQ(reused.text, expected.text) << ::testing::PrintToString(line);
    ASSERT_EQ(reused.faults, expected.faults) << ::testing::PrintToString(line);
    ASSERT_EQ(reused.tabGlyphs, expected.tabGlyphs) << ::testing::PrintToString(line);
  }
}

// The blocks alone, where the processor has them: they stop only at the first byte of a
// character, what they wrote is what the rules make of the bytes they took, and on a line that
// nothing breaks they go on to within a block of its end.
TEST(Utf8Text, BlocksTakeWellFormedTextToNearItsEnd) {
  if (!Cp437BlocksAvailable()) GTEST_SKIP() << "this processor converts no blocks";
  const LongLines kinds;
  std::mt19937 random(64);
  for (int n = 0; n < 4000; ++n) {
    std::string line;
    const std::size_t size = kUtf8BlockReach + random() % 600;
    const bool broken = n % 2 == 1;
    while (line.size() < size) {
      if (broken && random() % 40 == 0)
        line += kinds.breaks[random() % kinds.breaks.size()];
      else
        line += kinds.drawn[random() % kinds.drawn.size()];
    }
    const char* const first = line.data();
    std::string out(line.size(), '\x7F');
    const BlockRun run = Cp437FromUtf8Blocks(first, first + line.size(), out.data());
    const std::size_t taken = static_cast<std::size_t>(run.from - first);
    const std::size_t written = static_cast<std::size_t>(run.to - out.data());
    ASSERT_LE(taken, line.size());
    ASSERT_GT(run.generalUntil, run.from) << ::testing::PrintToString(line);
    const Cp437Line expected = ByTheRules(line.substr(0, taken));
    EXPECT_TRUE(expected.faults.empty()) << ::testing::PrintToString(line);
    EXPECT_TRUE(expected.tabGlyphs.empty()) << ::testing::PrintToString(line);
    ASSERT_EQ(out.substr(0, written), expected.text) << ::testing::PrintToString(line);
    // Stopped at the first byte of a character: the rules read the rest as they read the line.
    const Cp437Line whole = ByTheRules(line), rest = ByTheRules(line.substr(taken));
    ASSERT_EQ(whole.text, expected.text + rest.text) << ::testing::PrintToString(line);
    if (!broken) {
      EXPECT_LT(line.size() - taken, std::size_t{kUtf8BlockReach}) << taken;
    }
  }
}

// The scans of a row for the first byte of a kind, held against a loop over its bytes: the byte
// at every place of lines up to 100 bytes long (past the widest step a scan takes), alone and
// with another of its kind after it, among bytes of every other kind.
TEST(Utf8Text, ScansFindTheFirstByteOfTheirKind) {
  const auto high = [](unsigned char b) { return b >= 0x80; };
  const auto control = [](unsigned char b) { return b < 0x20; };
  const auto chr = [](unsigned char b) { return b < 0x20 || b == 0x7F || b == '"'; };
  const auto notQuote = [](unsigned char b) { return b != '"'; };
  const auto first = [](const std::string& line, std::size_t from, auto is) {
    std::size_t at = from;
    while (at < line.size() && !is(static_cast<unsigned char>(line[at]))) ++at;
    return at;
  };
  std::mt19937 random(8);
  for (int kind = 0; kind < 4; ++kind) {
    for (std::size_t size = 0; size <= 100; ++size) {
      for (std::size_t place = 0; place <= size; ++place) {
        std::string line;
        // Bytes of no kind but those the scan passes: plain letters, and the others' kinds.
        const std::string passed = kind == 0   ? "a~\x1F\"\x7F"
                                   : kind == 1 ? "a~\x80\xFF\"\x7F"
                                   : kind == 2 ? "a~ \x80\xFF"
                                               : "\"";
        for (std::size_t i = 0; i < size; ++i) line += passed[random() % passed.size()];
        const std::string found = kind == 0   ? "\x80\xC3\xFF"
                                  : kind == 1 ? "\x01\t\x1F"
                                  : kind == 2 ? "\"\x7F\x01\x1F"
                                              : std::string("a!#\xA2\0", 5);
        if (place < size) line[place] = found[random() % found.size()];
        if (place + 1 < size && random() % 2) line[size - 1] = found[random() % found.size()];
        const std::size_t from = place > 0 ? random() % (place + 1) : 0;
        const std::size_t got = kind == 0   ? FindHigh(line)
                                : kind == 1 ? FindControl(line, from)
                                : kind == 2 ? FindNeedsChr(line, from)
                                            : FindOther(line, from, '"');
        const std::size_t expected = kind == 0   ? first(line, 0, high)
                                     : kind == 1 ? first(line, from, control)
                                     : kind == 2 ? first(line, from, chr)
                                                 : first(line, from, notQuote);
        EXPECT_EQ(got, expected) << kind << " " << ::testing::PrintToString(line) << " from "
                                 << from;
      }
    }
  }
}

}  // namespace
}  // namespace qorscreen
