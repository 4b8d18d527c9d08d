/*
 * Narrows the bytes to the screen's memory, then reads a character and an attribute for each cell.
 * A header comes off the front, or else a record and what precedes it off the end; a length still
 * wrong after that is a failure.
 */
#include "screen_dump.h"

#include <string>

#include "sauce.h"

namespace qorscreen {

namespace {

constexpr std::size_t kCells = kRows * kCols;
constexpr std::size_t kMemory = 2 * kCells;
constexpr std::size_t kHeader = 7;
constexpr unsigned char kBsaveMark = 0xFD;

bool HasHeader(std::string_view bytes) {
  if (bytes.size() < kHeader || static_cast<unsigned char>(bytes[0]) != kBsaveMark) return false;
  // The length is stored low byte first: 0xA0 0x0F reads as 4000.
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  return (at(5) | at(6) << 8) == static_cast<int>(kMemory);
}

}  // namespace

bool LooksLikeScreenDump(std::string_view head, std::size_t size) {
  return HasHeader(head) && (size == kHeader + kMemory || size == kHeader + kMemory + 1);
}

Imported ReadScreenDump(std::string_view bytes, std::string_view name) {
  Imported imported;
  bool ice = false;
  std::string_view memory = bytes;
  if (HasHeader(bytes)) {
    memory.remove_prefix(kHeader);
  } else if (bytes.size() > kMemory) {
    const SauceSplit split = SplitSauce(bytes);
    if (split.sauce) {
      // Cut from bytes and not taken from split.data, which stops at the first Ctrl-Z: in a cell
      // 0x1A is an ordinary character or attribute.
      memory = bytes.substr(0, bytes.size() - 128);
      ice = split.sauce->iceColours;
      // The record's comments and the Ctrl-Z before them follow the cells.
      if (memory.size() > kMemory) memory = memory.substr(0, kMemory);
    }
  }
  // Only a byte beyond the cells is dropped; a 0x1A that is the last cell's attribute stays.
  if (memory.size() == kMemory + 1 && memory.back() == '\x1a') memory.remove_suffix(1);
  if (memory.size() != kMemory) {
    imported.failure =
        Failure(kBadFileMode, std::string(name))
            .WithDetail(std::to_string(bytes.size()) +
                        " bytes: a screen dump holds 4000, after BSAVE's 7-byte header or alone");
    return imported;
  }
  // With 80 columns, cell 81 goes to screen[1][1] from bytes 162 and 163.
  for (std::size_t cell = 0; cell < kCells; ++cell)
    imported.screen[cell / kCols][cell % kCols] = {
        .ch = static_cast<std::uint8_t>(memory[2 * cell]),
        .colours = ColoursOfAttribute(static_cast<std::uint8_t>(memory[2 * cell + 1]), ice)};
  return imported;
}

}  // namespace qorscreen
