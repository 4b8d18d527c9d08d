// Scans of a row for its first byte of a kind, eight bytes at a time: a row of 32767 plain
// letters is looked at in a few instructions for each eight of them.
#pragma once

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

}  // namespace byte_scan

// The first place from `from` on whose byte is a control byte (below 32), 127 or the double
// quote; text.size() when none is.
inline std::size_t FindNeedsChr(std::string_view text, std::size_t from) {
  using namespace byte_scan;
  std::size_t at = from;
  for (; at + 8 <= text.size(); at += 8) {
    const std::uint64_t word = Word(text.data() + at);
    if (AnyBelow(word, 0x20) || AnyZero(word ^ (kOnes * 0x7F)) || AnyZero(word ^ (kOnes * '"')))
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
  // Thirty-two bytes at a time while none is a control byte (the rest of a row of plain text),
  // then eight.
  constexpr std::uint64_t kBelow = kOnes * 0x20;
  for (const char* p = text.data(); at + 32 <= text.size(); at += 32) {
    const std::uint64_t a = Word(p + at), b = Word(p + at + 8), c = Word(p + at + 16),
                        d = Word(p + at + 24);
    if ((((a - kBelow) & ~a) | ((b - kBelow) & ~b) | ((c - kBelow) & ~c) | ((d - kBelow) & ~d)) &
        kHighs)
      break;
  }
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
