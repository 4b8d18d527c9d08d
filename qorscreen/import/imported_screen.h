// A screen read back from another form (BASIC source, a screen dump, ANSI art): every cell's
// character and colours, and what the reading found on the way.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "codes.h"
#include "colour_layer.h"
#include "errors.h"

namespace qorscreen {

struct ImportedCell {
  std::uint8_t ch = ' ';
  Colours colours{};
  bool operator==(const ImportedCell&) const = default;
};

// cells[row - 1][column - 1], blank in the default colours where nothing was put.
using ImportedScreen = std::array<std::array<ImportedCell, kCols>, kRows>;

// A warning with a place in the file read (row and column from 1; column 0 for a whole row, row 0
// for the file as a whole), already worded.
struct ImportNote {
  int row = 0;
  int column = 0;
  std::string text{};
  bool operator==(const ImportNote&) const = default;
};

struct Imported {
  ImportedScreen screen{};
  // Said in the order found.
  std::vector<ImportNote> notes{};
  // What could not be read, with its place; the screen is then of no use.
  std::optional<Failure> failure{};
};

// The colours of a PC text attribute (bits 0-3 foreground, 4-6 background, 7 blink). With
// iceColours bit 7 makes the background bright instead of the foreground blink, as art editors
// use it.
inline Colours ColoursOfAttribute(std::uint8_t attr, bool iceColours = false) {
  const int blink = attr >> 7 & 1;
  return {.foreground = (attr & 15) + (iceColours ? 0 : 16 * blink),
          .background = (attr >> 4 & 7) + (iceColours ? 8 * blink : 0)};
}

}  // namespace qorscreen
