// Well-formed UTF-8 read into code page 437 sixty-four bytes at a time: every byte of a block is
// classified at once in vector lanes, and each character's byte is taken from one table in a
// fixed number of steps, with no branch on the kind of character. A drawing of box drawing and
// accented letters between ASCII goes through here; whatever is not plainly well formed and in
// the code page is left to the general decoding, which says every fault.
#pragma once

namespace qorscreen {

// Where a run of blocks stopped: `from` is the first byte it did not convert, always the first
// byte of a character (or of bytes that are not UTF-8), and `to` lies past the last byte it wrote.
// The general decoding takes over there and goes on at least to `generalUntil`, past the bytes
// that stopped the blocks, before blocks are tried again.
struct BlockRun {
  const char* from;
  char* to;
  const char* generalUntil;
};

// Converts the UTF-8 from `from` (the first byte of a character) to `end` into code page 437 at
// `to`, block after block while each is well formed, holds only ASCII, characters of two bytes
// and characters of three beginning with E2, and each of them is in the code page and is not
// U+25CB (whose byte 9 must be told from a tab's). Writes no more bytes than it reads; it may
// leave any bytes after the returned `to` changed, within the first end - from bytes at `to`.
BlockRun Cp437FromUtf8Blocks(const char* from, const char* end, char* to);

}  // namespace qorscreen
