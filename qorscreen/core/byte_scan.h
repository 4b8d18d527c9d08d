// Scans of a row for its first byte of a kind, many bytes at a time: a row of 32767 plain
// letters is looked at in a few instructions for each sixteen or more of them.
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

// Sixteen bytes as the lanes of a vector, which the compiler keeps in one register where the
// machine has such (SSE2, NEON): a test of every lane at once is a few instructions.
using Lanes = unsigned char __attribute__((vector_size(16)));

inline Lanes LanesAt(const char* at) {
  Lanes lanes;
  std::memcpy(&lanes, at, sizeof lanes);
  return lanes;
}

// The halves of a comparison's result, whose lanes are all ones where it holds, as words.
struct Marks {
  std::uint64_t low, high;
  template <class Compared>
  explicit Marks(Compared compared) {
    static_assert(sizeof compared == 16);
    std::memcpy(&low, &compared, 8);
    std::memcpy(&high, reinterpret_cast<const char*>(&compared) + 8, 8);
  }
  bool Any() const { return (low | high) != 0; }
  // The first lane marked (Any), in the order of the bytes in memory: little-endian only.
  std::size_t First() const {
    return low != 0 ? static_cast<std::size_t>(std::countr_zero(low)) / 8
                    : 8 + static_cast<std::size_t>(std::countr_zero(high)) / 8;
  }
};

// The first place from `from` on whose byte `is` takes, `marked` marking such bytes in lanes:
// thirty-two bytes at a time while none is, then sixteen, then byte by byte; text.size() when
// none is.
template <class Marked, class Is>
std::size_t FindFirst(std::string_view text, std::size_t from, Marked marked, Is is) {
  const char* const p = text.data();
  std::size_t at = from;
  for (; at + 32 <= text.size(); at += 32)
    if (Marks(marked(LanesAt(p + at)) | marked(LanesAt(p + at + 16))).Any()) break;
  for (; at + 16 <= text.size(); at += 16)
    if (const Marks marks(marked(LanesAt(p + at))); marks.Any()) {
      if constexpr (std::endian::native == std::endian::little) return at + marks.First();
      break;
    }
  for (; at < text.size(); ++at)
    if (is(static_cast<unsigned char>(p[at]))) return at;
  return at;
}

}  // namespace byte_scan

// The first place from `from` on whose byte is a control byte (below 32), 127 or the double
// quote; text.size() when none is.
inline std::size_t FindNeedsChr(std::string_view text, std::size_t from) {
  return byte_scan::FindFirst(
      text, from, [](byte_scan::Lanes b) { return (b < 0x20) | (b == 0x7F) | (b == '"'); },
      [](unsigned char b) { return b < 0x20 || b == 0x7F || b == '"'; });
}

// The first place from `from` on whose byte is a control byte (below 32); text.size() when none
// is.
inline std::size_t FindControl(std::string_view text, std::size_t from) {
  return byte_scan::FindFirst(
      text, from, [](byte_scan::Lanes b) { return b < 0x20; },
      [](unsigned char b) { return b < 0x20; });
}

// The first place from `from` on whose byte is not `byte`: where a run of it ends; text.size()
// when none is.
inline std::size_t FindOther(std::string_view text, std::size_t from, char byte) {
  const auto b = static_cast<unsigned char>(byte);
  return byte_scan::FindFirst(
      text, from, [b](byte_scan::Lanes lanes) { return lanes != b; },
      [b](unsigned char c) { return c != b; });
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
