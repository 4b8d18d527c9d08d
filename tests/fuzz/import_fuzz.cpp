// The imports under random input. The first byte chooses what the rest is:
// - a drawing, made from the bytes (rows split at LF, at most 25, each byte that a drawing cannot
//   hold or that PRINT acts on made a letter, rows kept within 80 columns and trimmed): converted
//   with the options of the second byte, and, where the conversion warns of nothing, painted back
//   from its source, which must give the drawing byte for byte, in code page 437 and in UTF-8;
// - raw bytes read as BASIC source, ANSI art and a screen dump: whatever they hold, the readers
//   end, say every failure and warning at a place within the file, and the drawing of what they
//   painted holds only rows of at most 80 characters that a drawing can hold, and a colour layer
//   whose text names every cell's colours.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ansi_art.h"
#include "basic_painter.h"
#include "convert.h"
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

void RoundTrip(std::string_view bytes) {
  if (bytes.empty()) return;
  const auto choice = static_cast<unsigned char>(bytes[0]);
  bytes.remove_prefix(1);
  const std::vector<std::string> drawing = DrawingOfBytes(bytes);
  Options options;
  options.lineNumbers = (choice & 1) != 0;
  options.firstLineNumber = (choice >> 1) * 7;
  options.lineNumberStep = 1 + (choice >> 4);
  Quiet quiet;
  const Conversion conversion =
      Convert({.name = "d.txt", .rows = drawing}, "d.bas", options, quiet);
  Check(!conversion.failure);
  if (quiet.warnings > 0) return;
  std::string source;
  for (const std::string& line : conversion.lines) source += line + "\r\n";
  const Imported imported = PaintBasic(source, "d.bas");
  Check(!imported.failure);
  const ScreenDrawing back = DrawingOf(imported.screen, false);
  Check(back.rows == drawing);
  Check(!back.coloured && back.notes.empty());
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
