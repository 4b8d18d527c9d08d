// Scans of a row for its first byte of a kind, eight bytes at a time: a row of 32767 plain
// letters is looked at in a few instructions for each eight of them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qorscreen {

namespace byte_scan {

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighs = 0x8080808080808080u;

// Whether a byte of word is zero.
constexpr bool AnyZero(std::uint64_t word) {
  return ((word - kOnes) & ~word & kHighs) != 0;
}

// Whether a byte of word is below n (n at most 128).
constexpr bool AnyBelow(std::uint64_t word, std::uint8_t n) {
  return ((word - kOnes * n) & ~word & kHighs) != 0;
}

inline std::uint64_t Word(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The word that eight bytes make in memory, at compile time.
constexpr std::uint64_t Word8(const char (&bytes)[9]) {
  std::uint64_t word = 0;
  for (int i = 0; i < 8; ++i) {
    const auto b = static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i]));
    word |= std::endian::native == std::endian::little ? b << (8 * i) : b << (8 * (7 - i));
  }
  return word;
}

// The high bit of each byte of word that is a control byte (below 32), 127 or the double quote,
// and maybe of bytes above one of those (a borrow runs up from it): 0 only when none is, and the
// lowest byte marked always such a byte.
constexpr std::uint64_t NeedsChrBits(std::uint64_t word) {
  const std::uint64_t quote = word ^ (kOnes * '"'), del = word ^ (kOnes * 0x7F);
  return (((word - kOnes * 0x20) & ~word) | ((quote - kOnes) & ~quote) | ((del - kOnes) & ~del)) &
         kHighs;
}

// The place in a word read from memory (little-endian) of the lowest byte whose high bit is set
// in bits (not 0).
constexpr std::size_t FirstMarked(std::uint64_t bits) {
  return static_cast<std::size_t>(std::countr_zero(bits)) / 8;
}

static_assert(NeedsChrBits(Word8("abcdefgh")) == 0 && NeedsChrBits(Word8("~!#$% &'")) == 0 &&
              NeedsChrBits(Word8("\x80\xff\xa0\x9f\x7e\x21\x23\x20")) == 0);
static_assert(std::endian::native != std::endian::little ||
              (FirstMarked(NeedsChrBits(Word8("ab\x1f\x01wxyz"))) == 2 &&
               FirstMarked(NeedsChrBits(Word8("abcdefg\x7f"))) == 7 &&
               FirstMarked(NeedsChrBits(Word8("\"\"cdefgh"))) == 0));

}  // namespace byte_scan

// The first place from `from` on whose byte is a control byte (below 32), 127 or the double
// quote; text.size() when none is. Sixteen bytes of plain text are passed with one test.
inline std::size_t FindNeedsChr(std::string_view text, std::size_t from) {
  using namespace byte_scan;
  const char* const p = text.data();
  std::size_t at = from;
  for (; at + 16 <= text.size(); at += 16)
    if ((NeedsChrBits(Word(p + at)) | NeedsChrBits(Word(p + at + 8))) != 0) break;
  for (; at + 8 <= text.size(); at += 8)
    if (const std::uint64_t bits = NeedsChrBits(Word(p + at)); bits != 0) {
      // Little-endian, the lowest byte marked is the first: a borrow runs to later bytes only.
      if constexpr (std::endian::native == std::endian::little) return at + FirstMarked(bits);
      break;
    }
  for (; at < text.size(); ++at) {
    const auto b = static_cast<unsigned char>(text[at]);
    if (b < 0x20 || b == 0x7F || b == '"') return at;
  }
  return at;
}

// The first place from `from` on whose byte is a control byte (below 32); text.size() when none
// is.
inline std::size_t FindControl(std::string_view text, std::size_t from) {
  using namespace byte_scan;
  std::size_t at = from;
  for (; at + 8 <= text.size(); at += 8)
    if (AnyBelow(Word(text.data() + at), 0x20)) break;
  for (; at < text.size(); ++at)
    if (static_cast<unsigned char>(text[at]) < 0x20) return at;
  return at;
}

// The first place whose byte is 128 or above; text.size() when none is.
inline std::size_t FindHigh(std::string_view text) {
  using namespace byte_scan;
  std::size_t at = 0;
  // Thirty-two bytes at a time while none is high (a row of plain text), then eight.
  for (const char* p = text.data(); at + 32 <= text.size(); at += 32)
    if (((Word(p + at) | Word(p + at + 8) | Word(p + at + 16) | Word(p + at + 24)) & kHighs) != 0)
      break;
  for (; at + 8 <= text.size(); at += 8)
    if ((Word(text.data() + at) & kHighs) != 0) break;
  for (; at < text.size(); ++at)
    if (static_cast<unsigned char>(text[at]) >= 0x80) return at;
  return at;
}

}  // namespace qorscreen
