#include "utf8_text.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "byte_scan.h"
#include "cp437.h"
#include "utf8.h"
#include "utf8_blocks.h"

namespace qorscreen {

namespace {

constexpr char kStandIn = '?';

// How many of the word's bytes, in the order they stand in memory, come before its first byte
// above 127: 8 when none is.
std::size_t AsciiBytes(std::uint64_t word) {
  const std::uint64_t high = word & byte_scan::kHighs;
  if (high == 0) return sizeof word;
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(high)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(high)) / 8;
  }
}

// The four bytes at `at`, the first of them the lowest: 0 where the machine keeps words the other
// way round, which leaves every character to the general decoding.
std::uint32_t LittleEndianWord(const char* at) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
  } else {
    return 0;
  }
}

// What the bytes from a lead byte above 127 make: a character, or bytes that are not UTF-8.
struct Utf8Sequence {
  bool complete = false;  // a well-formed character, in character
  char32_t character = 0;
  // The bytes taken: the character's; or, when it is not one, the lead byte and the continuation
  // bytes that fitted before the byte that cannot continue it (which begins the next step) or
  // before the end of the line.
  std::ptrdiff_t length = 1;
};

// Only well-formed UTF-8 makes a character: no overlong form, no surrogate, nothing past
// U+10FFFF, no stray or missing continuation byte. The lead byte fixes the length and the range
// of the byte after it, which keeps out overlong forms (E0, F0), surrogates (ED) and values past
// U+10FFFF (F4).
Utf8Sequence DecodeSequence(const char* from, const char* end) {
  const auto lead = static_cast<unsigned char>(from[0]);
  std::ptrdiff_t length;
  char32_t character;
  unsigned char low = 0x80, high = 0xBF;  // the range of the byte after the lead
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, character = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, character = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, character = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};  // a byte that begins nothing
  }
  const std::ptrdiff_t available = std::min(length, end - from);
  for (std::ptrdiff_t k = 1; k < available; ++k) {
    const auto b = static_cast<unsigned char>(from[k]);
    if (b < low || b > high) return {.length = k};
    low = 0x80, high = 0xBF;
    character = character << 6 | (b & 0x3Fu);
  }
  if (available < length) return {.length = available};  // cut off by the end of the line
  return {.complete = true, .character = character, .length = length};
}

}  // namespace

std::string CharacterFault::Detail() const {
  if (character == 0) return "bytes that are not UTF-8";
  char name[16];
  std::snprintf(name, sizeof name, "U+%04lX", static_cast<unsigned long>(character));
  return std::string(name) + " is not in code page 437";
}

Failure FailureOf(const CharacterFault& fault, std::string_view file, int row) {
  return Failure(kTypeMismatch, std::string(file))
      .AtRow(row)
      .AtColumn(fault.column)
      .WithDetail(fault.Detail());
}

Cp437Line Cp437FromUtf8(std::string_view line) {
  Cp437Line result;
  Cp437FromUtf8(line, result);
  return result;
}

void Cp437FromUtf8(std::string_view line, Cp437Line& result) {
  result.faults.clear();
  result.tabGlyphs.clear();
  // Never longer than the UTF-8: written in place, then cut to its length. Each step writes at
  // most as many bytes as it reads, so the place written never passes the place read, and a word
  // written whole stays within the text.
  std::string& out = result.text;
  out.resize(line.size());
  char* const first = out.data();
  char* to = first;
  const char* from = line.data();
  const char* const end = from + line.size();
  bool inBadRun = false;  // the last column was bytes that are not UTF-8
  // Well-formed text goes through in blocks where the processor can; the steps below take what a
  // block cannot, up to where the blocks said, the last bytes of the line among it. Where the
  // blocks stop at once, time after time (a line of faults, or of U+25CB), the steps go on further
  // each time before the blocks are tried again.
  const char* generalUntil =
      std::ssize(line) >= kUtf8BlockReach && Cp437BlocksAvailable() ? from : end;
  std::ptrdiff_t stretch = 0;  // how far the steps go at least after blocks that took nothing
  while (from < end) {
    if (from >= generalUntil) {
      const BlockRun run = Cp437FromUtf8Blocks(from, end, to);
      constexpr std::ptrdiff_t kLongestStretch = 4096;
      if (run.from != from) {
        inBadRun = false;
        stretch = 0;
      } else {
        stretch = std::min(2 * stretch + kUtf8BlockReach, kLongestStretch);
      }
      from = run.from, to = run.to;
      generalUntil = std::max(run.generalUntil, end - from > stretch ? from + stretch : end);
      if (from == end) break;
    }
    while (from < generalUntil) {
      const auto lead = static_cast<unsigned char>(*from);
      if (lead < 0x80) {
        // ASCII goes through as it is, eight bytes at a time: the word is copied whole and the
        // place moves past its ASCII bytes, at least this one.
        inBadRun = false;
        if (end - from >= 8) {
          const std::uint64_t word = byte_scan::Word(from);
          std::memcpy(to, &word, sizeof word);
          const std::size_t ascii = AsciiBytes(word);
          from += ascii;
          to += ascii;
        } else {
          *to++ = *from++;
        }
        continue;
      }
      // A character of two bytes or more. Those that code page 437 has are two bytes, or three
      // beginning with E2 (U+2000 to U+2FFF): with four bytes left, each is told apart by one mask
      // of the word the bytes make and its byte taken from the table. Anything else, the faults
      // and the last bytes of the line included, goes through the general decoding.
      std::ptrdiff_t length = 0;
      char32_t character = 0;
      int b = 0;
      const std::uint32_t word = end - from >= 4 ? LittleEndianWord(from) : 0;
      if ((word & 0xC0C0FFu) == 0x8080E2u) {  // E2, then two continuation bytes
        length = 3;
        character = 0x2000u | (word >> 8 & 0x3Fu) << 6 | (word >> 16 & 0x3Fu);
        b = character < console::kCp437GlyphsEnd ? console::Cp437GlyphBelowEnd(character) : 0;
      } else if ((word & 0xC0E0u) == 0x80C0u && lead >= 0xC2) {  // C2-DF, a continuation byte
        length = 2;
        character = (lead & 0x1Fu) << 6 | (word >> 8 & 0x3Fu);
        b = console::Cp437GlyphBelowEnd(character);
      } else {
        const Utf8Sequence sequence = DecodeSequence(from, end);
        length = sequence.length;
        character = sequence.character;
        if (!sequence.complete) {
          from += length;
          // A run of such bytes is one fault in one column.
          if (inBadRun) continue;
          inBadRun = true;
          result.faults.push_back({.column = static_cast<int>(to - first) + 1});
          *to++ = kStandIn;
          continue;
        }
        b = std::max(console::Cp437Glyph(character), 0);
      }
      from += length;
      inBadRun = false;
      if (b > 0) {
        if (b == '\t') result.tabGlyphs.push_back(static_cast<std::size_t>(to - first));
        *to++ = static_cast<char>(b);
        continue;
      }
      result.faults.push_back({.column = static_cast<int>(to - first) + 1, .character = character});
      *to++ = kStandIn;
    }
  }
  out.resize(static_cast<std::size_t>(to - first));
}

void Utf8Sniffer::Row(int row, std::string_view line) {
  const auto high = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  std::size_t i = FindHigh(line);
  if (!allUtf8_ || i == line.size()) return;
  if (firstRow_ == 0) {
    firstRow_ = row;
    firstColumn_ = static_cast<int>(i) + 1;  // a byte's column: this is no --utf8 image
  }
  console::Utf8Decoder decoder;
  while (i < line.size()) {
    if (!high(line[i])) {
      ++i;
      continue;
    }
    auto step = console::Utf8Decoder::Step::kMore;
    while (step == console::Utf8Decoder::Step::kMore && i < line.size())
      step = decoder.Feed(static_cast<unsigned char>(line[i++]));
    if (step != console::Utf8Decoder::Step::kChar) {
      allUtf8_ = false;
      return;
    }
  }
}

}  // namespace qorscreen
