/*
 * Splits a screen into lines of text and a layer of colours, with a blank and a note for each
 * character that a line cannot carry.
 */
#include "screen_drawing.h"

#include "cp437.h"
#include "screen.h"
#include "utf8.h"

namespace qorscreen {

bool DrawingHolds(std::uint8_t ch) {
  return ch != 0 && ch != '\r' && ch != '\n' && ch != 0x1A && !console::PrintActsOn(ch);
}

ScreenDrawing DrawingOf(const ImportedScreen& screen, bool utf8) {
  ScreenDrawing drawing;
  std::size_t lastRow = 0;
  for (std::size_t r = 0; r < screen.size(); ++r) {
    std::string bytes;
    for (std::size_t c = 0; c < screen[r].size(); ++c) {
      const ImportedCell& cell = screen[r][c];
      // Stored before the character is looked at, so a cell that becomes a blank, or is trimmed
      // off its line, keeps its colours in the layer.
      drawing.layer.cells[r][c] = cell.colours;
      if (!(cell.colours == Colours{})) drawing.coloured = true;
      std::uint8_t ch = cell.ch;
      if (!DrawingHolds(ch)) {
        drawing.notes.push_back({.row = static_cast<int>(r) + 1,
                                 .column = static_cast<int>(c) + 1,
                                 .text = "character " + std::to_string(ch) +
                                         " cannot stay in a drawing (PRINT acts on it or a line "
                                         "cannot hold it); drawn as a blank"});
        ch = ' ';
      }
      bytes += static_cast<char>(ch);
    }
    // Trimmed while a character is still one byte; a blank row gives npos + 1, which is 0, and
    // becomes empty.
    bytes.erase(bytes.find_last_not_of(' ') + 1);
    if (!bytes.empty()) lastRow = r + 1;
    if (utf8) {
      std::string text;
      for (char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        // Only 0x20 to 0x7E are copied as they are; 0x7F and the control codes go through the
        // table.
        text +=
            byte >= 0x20 && byte < 0x7F ? std::string(1, b) : console::Utf8(console::kCp437[byte]);
      }
      bytes = std::move(text);
    }
    drawing.rows.push_back(std::move(bytes));
  }
  drawing.rows.resize(lastRow);
  return drawing;
}

}  // namespace qorscreen
