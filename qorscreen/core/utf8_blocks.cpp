#include "utf8_blocks.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "cp437.h"

// The blocks need AVX-512 VBMI2, asked of the C library, which has found the processor's features
// as the program started: asking the processor itself costs microseconds in a virtual machine.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    __has_include(<sys/platform/x86.h>)
#define QORSCREEN_UTF8_BLOCKS 1
#include <immintrin.h>
// glibc 2.36's header spells its functions' type as C's _Bool, which clang takes only in C.
#if defined(__clang__)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif

#include <bit>
#endif

namespace qorscreen {

namespace {

#if defined(QORSCREEN_UTF8_BLOCKS)

// The characters that code page 437 has beyond ASCII are of two bytes (the lead C2, C3, C6, CE
// or CF) or of three beginning with E2. Each is found in a row of 64 by its lead byte (two bytes)
// or its second byte (three), and in the row by the low six bits of its last byte. A row's key:
// the lead's low six bits, 02-1F; or 40 and the second byte's low six bits.
constexpr std::size_t RowKeyOf(char32_t cp) {
  return cp < 0x800 ? (cp >> 6 & 0x1Fu) : 0x40u | (cp >> 6 & 0x3Fu);
}

// Whether a character goes through the blocks: beyond ASCII and in the code page, but not
// U+25CB, whose byte 9 is to be told from a tab's by the general decoding.
constexpr bool InBlocks(std::size_t b) {
  return console::kCp437[b] >= 0x80 && b != '\t';
}

constexpr std::size_t kRowCount = [] {
  std::array<bool, 128> used{};
  for (std::size_t b = 1; b < console::kCp437.size(); ++b) {
    if (!InBlocks(b)) continue;
    const char32_t cp = console::kCp437[b];
    if (cp >= 0x3000 || (cp >= 0x800 && cp < 0x2000)) throw "a character of another form";
    used[RowKeyOf(cp)] = true;
  }
  std::size_t rows = 0;
  for (const bool u : used) rows += u;
  return rows;
}();

// Two rows make one table of 128 bytes, which one instruction looks up in every lane.
constexpr std::size_t kPairs = (kRowCount + 1) / 2;
static_assert(kPairs < 0x40, "a pair's number lies below the bit of its half");

constexpr std::uint8_t kNoRow = 0x80;

struct Rows {
  // For each row key, kNoRow, or which half of a pair (bit 6) and which pair (the bits below).
  std::array<std::uint8_t, 128> where{};
  // For each pair, the code page 437 byte of each character in its two rows, 0 where none.
  std::array<std::array<std::uint8_t, 128>, kPairs> bytes{};
};

constexpr Rows kRows = [] {
  Rows rows;
  rows.where.fill(kNoRow);
  std::array<bool, 128> used{};
  for (std::size_t b = 1; b < console::kCp437.size(); ++b)
    if (InBlocks(b)) used[RowKeyOf(console::kCp437[b])] = true;
  // The rows used take the slots in order, two to a pair.
  std::size_t slot = 0;
  for (std::size_t key = 0; key < used.size(); ++key) {
    if (!used[key]) continue;
    rows.where[key] = static_cast<std::uint8_t>((slot & 1) << 6 | slot / 2);
    ++slot;
  }
  for (std::size_t b = 1; b < console::kCp437.size(); ++b) {
    if (!InBlocks(b)) continue;
    const char32_t cp = console::kCp437[b];
    const std::uint8_t where = rows.where[RowKeyOf(cp)];
    rows.bytes[where & 0x3Fu][(where & 0x40u) | (cp & 0x3Fu)] = static_cast<std::uint8_t>(b);
  }
  return rows;
}();

constexpr std::ptrdiff_t kBlock = 64;
static_assert(kUtf8BlockReach == kBlock + 2);

// Sixty-four bytes in the lanes of one vector: the tables are looked up and the characters'
// bytes gathered to the front in one instruction each (AVX-512 VBMI and VBMI2, which the caller
// makes sure of).
__attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,popcnt"))) BlockRun VectorBlocks(
    const char* from, const char* end, char* to) {
  const __m512i where = _mm512_loadu_si512(kRows.where.data());
  const __m512i whereHigh = _mm512_loadu_si512(kRows.where.data() + 64);
  const __m512i sixBits = _mm512_set1_epi8(0x3F), rowHalf = _mm512_set1_epi8(0x40);
  while (end - from >= kUtf8BlockReach) {
    const __m512i v = _mm512_loadu_si512(from);
    const std::uint64_t high = _mm512_movepi8_mask(v);
    if (high == 0) {  // ASCII alone
      _mm512_storeu_si512(to, v);
      from += kBlock, to += kBlock;
      continue;
    }
    const std::uint64_t continuation = _mm512_cmplt_epi8_mask(v, _mm512_set1_epi8(-64));
    const std::uint64_t two = _mm512_mask_cmple_epu8_mask(
        _mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(static_cast<char>(0xC2))), v,
        _mm512_set1_epi8(static_cast<char>(0xDF)));
    const std::uint64_t e2 = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(0xE2)));
    const std::uint64_t lead = two | e2;
    // Each lead byte claims the continuation bytes after it; the block ends before a character
    // that would run past it, and holds nothing but whole characters of the kinds it takes, each
    // continuation byte claimed.
    const std::uint64_t cut = (lead & 1ull << 63) | (e2 & 3ull << 62);
    const std::uint64_t inside = (cut & (0 - cut)) - 1;  // the lanes before the cut, or all
    const std::uint64_t claimed = (lead & inside) << 1 | (e2 & inside) << 2;
    const std::uint64_t other = high & ~continuation & ~lead;
    const std::uint64_t wrong = (((continuation ^ claimed) | other) & inside) | (claimed & ~inside);
    if (wrong != 0) return {from, to, from + kBlock - std::countl_zero(wrong)};

    // Each character's byte, in the lane of its first byte: ASCII as it is, the others from the
    // pair of rows that holds them, 0 where none does.
    const __m512i next = _mm512_loadu_si512(from + 1), after = _mm512_loadu_si512(from + 2);
    const __m512i row = _mm512_and_si512(_mm512_mask_blend_epi8(e2, v, next), sixBits);
    const __m512i key = _mm512_mask_add_epi8(row, e2, row, rowHalf);
    const __m512i found = _mm512_permutex2var_epi8(where, key, whereHigh);
    const __m512i column = _mm512_and_si512(_mm512_mask_blend_epi8(e2, next, after), sixBits);
    const __m512i index = _mm512_ternarylogic_epi32(column, found, rowHalf, 0xF8);  // a | b & c
    // Every pair looked up in every lane, then the lanes' own pairs chosen bit by bit of their
    // number: after the choice by bit b, entry i (a multiple of 2^(b+1)) holds the bytes of the
    // lanes whose pair is i to i + 2^(b+1) - 1.
    __m512i looked[kPairs];
#pragma GCC unroll 16
    for (std::size_t p = 0; p < kPairs; ++p)
      looked[p] = _mm512_permutex2var_epi8(_mm512_loadu_si512(kRows.bytes[p].data()), index,
                                           _mm512_loadu_si512(kRows.bytes[p].data() + 64));
#pragma GCC unroll 4
    for (std::size_t bit = 1; bit < kPairs; bit *= 2) {
      const std::uint64_t set =
          _mm512_test_epi8_mask(found, _mm512_set1_epi8(static_cast<char>(bit)));
#pragma GCC unroll 8
      for (std::size_t i = 0; i + bit < kPairs; i += 2 * bit)
        looked[i] = _mm512_mask_blend_epi8(set, looked[i], looked[i + bit]);
    }
    const std::uint64_t inRows = lead & ~static_cast<std::uint64_t>(_mm512_movepi8_mask(found));
    const __m512i bytes =
        _mm512_mask_blend_epi8(inRows, _mm512_maskz_mov_epi8(~high, v), looked[0]);
    const std::uint64_t starts = ~continuation & inside;
    // A character the code page lacks, U+25CB, or NUL: the general decoding takes the block.
    if ((_mm512_testn_epi8_mask(bytes, bytes) & starts) != 0)
      return {from, to, from + static_cast<std::ptrdiff_t>(_tzcnt_u64(cut))};
    _mm512_storeu_si512(to, _mm512_maskz_compress_epi8(starts, bytes));
    from += static_cast<std::ptrdiff_t>(_tzcnt_u64(cut));  // 64 when nothing is cut
    to += _mm_popcnt_u64(starts);
  }
  return {from, to, end};
}

#endif

}  // namespace

bool Cp437BlocksAvailable() {
#if defined(QORSCREEN_UTF8_BLOCKS)
  return CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) &&
         CPU_FEATURE_ACTIVE(AVX512_VBMI) && CPU_FEATURE_ACTIVE(AVX512_VBMI2) &&
         CPU_FEATURE_ACTIVE(BMI1) && CPU_FEATURE_ACTIVE(POPCNT);
#else
  return false;
#endif
}

BlockRun Cp437FromUtf8Blocks(const char* from, const char* end, char* to) {
#if defined(QORSCREEN_UTF8_BLOCKS)
  return VectorBlocks(from, end, to);
#else
  return {from, to, end};
#endif
}

}  // namespace qorscreen
