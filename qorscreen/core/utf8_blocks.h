// Well-formed UTF-8 read into code page 437 sixty-four bytes at a time: every byte of a block is
// classified at once in vector lanes, each character's byte looked up in its first byte's lane,
// and the bytes gathered to the front, with no branch on the kind of character. A drawing of box
// drawing and accented letters between ASCII goes through here; whatever is not plainly well formed
// and in the code page is left to the general decoding, which says every fault.
#pragma once

#include <cstddef>

namespace qorscreen {

// The bytes a block reads: sixty-four, and the two after its last that a character beginning
// there would take. Fewer bytes left than this go through the general decoding.
inline constexpr std::ptrdiff_t kUtf8BlockReach = 64 + 2;

// Where a run of blocks stopped: `from` is the first byte it did not convert, always the first
// byte of a character (or of bytes that are not UTF-8), and `to` lies past the last byte it wrote.
// The general decoding takes over there and goes on at least to `generalUntil`, past the bytes
// that stopped the blocks, before blocks are tried again.
struct BlockRun {
  const char* from;
  char* to;
  const char* generalUntil;
};

// Whether this processor converts blocks (AVX-512 VBMI2); where it does not, everything goes
// through the general decoding.
bool Cp437BlocksAvailable();

// Where Cp437BlocksAvailable(), converts the UTF-8 from `from` (the first byte of a character) to
// `end` into code page 437 at `to`, block after block while each is well formed, holds only ASCII,
// characters of two bytes and characters of three beginning with E2, and each of them is in the
// code page and is not U+25CB (whose byte 9 must be told from a tab's). Writes no more bytes than
// it reads; it may leave any bytes after the returned `to` changed, within the first end - from
// bytes at `to`.
BlockRun Cp437FromUtf8Blocks(const char* from, const char* end, char* to);

}  // namespace qorscreen
