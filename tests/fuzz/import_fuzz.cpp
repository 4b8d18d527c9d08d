// The imports under random input. The first byte chooses what the rest is:
// - a drawing, made from the bytes (rows split at LF, at most 25, each byte that a drawing cannot
//   hold or that PRINT acts on made a letter, rows kept within 80 columns and trimmed): converted
//   with the options of the second byte, in the shape of the third (the lines, the subroutine, the
//   program or the data-entry program), with a colour layer where the third asks for one (made of
//   the bytes after the first NUL, four to a run of cells: row, column, length, colours), and,
//   where the conversion warns of nothing, painted back from its source, which must give the
//   drawing byte for byte, in code page 437 and in UTF-8, and every cell in the layer's colours;
// - raw bytes read as BASIC source, ANSI art and a screen dump: whatever they hold, the readers
//   end, say every failure and warning at a place within the file, and the drawing of what they
//   painted holds only rows of at most 80 characters that a drawing can hold, and a colour layer
//   whose text names every cell's colours.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ansi_art.h"
#include "basic_painter.h"
#include "convert.h"
#include "entry_program.h"
#include "import_screen.h"
#include "layer_writer.h"
#include "random_drawing.h"
#include "screen_drawing.h"
#include "screen_dump.h"
#include "utf8_text.h"

namespace {

using namespace qorscreen;

void Check(bool ok) {
  if (!ok) std::abort();
}

struct Quiet final : Findings {
  void Warn(const Warning&) override { ++warnings; }
  void Fault(const CharacterFault&, std::string_view, int) override { ++warnings; }
  void Error(const Failure&) override { ++warnings; }
  int warnings = 0;
};

std::vector<std::string> DrawingOfBytes(std::string_view bytes) {
  std::vector<std::string> rows(1);
  for (char c : bytes) {
    if (c == '\n') {
      if (rows.size() == 25) break;
      rows.emplace_back();
      continue;
    }
    if (rows.back().size() == 80) continue;
    rows.back() += ShownAsDrawn(static_cast<unsigned char>(c)) ? c : 'x';
  }
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// The layer of the bytes: each four a run of cells in one pair of colours (foreground 0-31 and
// background 0-7 from the fourth byte); with `fallback` the first four give the default colours
// instead, which every cell takes that no run covers.
ColourLayer LayerOfBytes(std::string_view bytes, bool fallback) {
  ColourLayer layer;
  const auto colours = [](unsigned char b) {
    return Colours{.foreground = b & 31, .background = b >> 5};
  };
  if (fallback && bytes.size() >= 4) {
    layer.fallback = colours(static_cast<unsigned char>(bytes[3]));
    bytes.remove_prefix(4);
  }
  for (auto& row : layer.cells) row.fill(layer.fallback);
  for (; bytes.size() >= 4; bytes.remove_prefix(4)) {
    const auto at = [&](int i) { return static_cast<unsigned char>(bytes[i]); };
    const std::size_t row = at(0) % 25, from = at(1) % 80, length = 1 + at(2) % 80;
    for (std::size_t c = from; c < from + length && c < 80; ++c)
      layer.cells[row][c] = colours(at(3));
  }
  return layer;
}

void RoundTrip(std::string_view bytes) {
  if (bytes.size() < 2) return;
  const auto choice = static_cast<unsigned char>(bytes[0]);
  const auto form = static_cast<unsigned char>(bytes[1]);
  bytes.remove_prefix(2);
  std::optional<ColourLayer> layer;
  if ((form & 4) != 0) {
    const std::size_t nul = bytes.find('\0');
    layer =
        LayerOfBytes(nul == std::string_view::npos ? "" : bytes.substr(nul + 1), (form & 8) != 0);
    bytes = bytes.substr(0, nul);
  }
  const std::vector<std::string> drawing = DrawingOfBytes(bytes);
  Options options;
  options.lineNumbers = (choice & 1) != 0;
  options.firstLineNumber = (choice >> 1) * 7;
  options.lineNumberStep = 1 + (choice >> 4);
  options.shape = (form & 3) == 0   ? Shape::kLines
                  : (form & 3) == 1 ? Shape::kSubroutine
                                    : Shape::kProgram;
  options.fields = (form & 3) == 3;
  Image image{.name = "d.txt", .rows = drawing};
  if (layer) image.colours = DrawnColours{.name = "d.col", .layer = *layer};
  Quiet quiet;
  const Conversion conversion =
      ConvertToShape(image, "d.bas", options, quiet, layer ? &*layer : nullptr);
  Check(!conversion.failure);
  if (quiet.warnings > 0) return;
  std::string source;
  for (const std::string& line : conversion.lines) source += line + "\r\n";
  const Imported imported = PaintBasic(source, "d.bas");
  Check(!imported.failure);
  const ScreenDrawing back = DrawingOf(imported.screen, false);
  Check(back.rows == drawing);
  Check(back.notes.empty());
  if (layer) {
    Check(back.layer.cells == layer->cells);
  } else {
    Check(!back.coloured);
  }
  const ScreenDrawing utf8 = DrawingOf(imported.screen, true);
  Check(utf8.rows.size() == drawing.size());
  for (std::size_t r = 0; r < drawing.size(); ++r)
    Check(Cp437FromUtf8(utf8.rows[r]).text == drawing[r]);
}

int LinesIn(std::string_view bytes) {
  int lines = 1;
  for (char c : bytes)
    if (c == '\n' || c == '\r') ++lines;
  return lines;
}

void Drawable(const Imported& imported, int lines, std::size_t size) {
  for (const ImportNote& note : imported.notes) {
    Check(note.row >= 1 && note.row <= lines);
    Check(note.column >= 1 && static_cast<std::size_t>(note.column) <= size + 1);
    Check(!note.text.empty());
  }
  if (imported.failure) {
    Check(imported.failure->code() > 0);
    return;
  }
  const ScreenDrawing drawing = DrawingOf(imported.screen, false);
  Check(drawing.rows.size() <= 25);
  for (const std::string& row : drawing.rows) {
    Check(row.size() <= 80 && !row.ends_with(' '));
    for (char c : row) Check(DrawingHolds(static_cast<std::uint8_t>(c)));
  }
  for (const ImportNote& note : drawing.notes) Check(note.row >= 1 && note.row <= 25);
  if (const auto lines = LayerLines(drawing.layer))
    Check(!lines->empty() && lines->back() == "default 7 0");
}

void Raw(std::string_view bytes) {
  const int lines = LinesIn(bytes);
  const Imported basic = PaintBasic(bytes, "f");
  Drawable(basic, lines, bytes.size());
  if (basic.failure) {
    Check(basic.failure->row() >= 1 && basic.failure->row() <= lines);
    Check(basic.failure->column() >= 1 &&
          static_cast<std::size_t>(basic.failure->column()) <= bytes.size() + 1);
    Check(!basic.failure->detail().empty());
  }
  Drawable(ReadAnsiArt(bytes), lines, bytes.size());
  Drawable(ReadScreenDump(bytes, "f"), lines, bytes.size());
  (void)KindByContent(bytes.substr(0, 4096),
                      bytes.size() >= 128 ? bytes.substr(bytes.size() - 128) : "", bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.empty()) return 0;
  const char kind = bytes[0];
  bytes.remove_prefix(1);
  if (kind & 1) {
    RoundTrip(bytes);
  } else {
    Raw(bytes);
  }
  return 0;
}
