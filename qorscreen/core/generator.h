// The generated source: the LOCATE and PRINT statements that paint a screen image's rows, a row
// at a time as the conversion reads them, or for a whole image at once; and what the generator
// finds on the way about how the BASIC will paint them.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codes.h"
#include "errors.h"
#include "options.h"
#include "warning.h"

namespace qorscreen {

class PaintCheck;

// The longest line, line number included, that a line-numbered BASIC takes (PC-BASIC refuses a
// longer one with "Line buffer overflow").
inline constexpr std::size_t kLongestNumberedLine = 255;

// One item of a row's PRINT statement after its TAB: a string literal, or a byte that a literal
// cannot safely hold, written as CHR$(n): the double quote, and every control byte (0-31, 127),
// which would end the line or the file or, after a BASIC lists the program, turn into tokens.
// It stands for the bytes [at, at + size) of its row's text, which begin in image column at + 1.
struct PrintPiece {
  std::size_t at = 0;
  std::size_t size = 0;
  bool chr = false;  // size is 1
  int Column() const { return static_cast<int>(at) + 1; }
  bool operator==(const PrintPiece&) const = default;
};

// What paints one non-blank image row: LOCATE row,1; then PRINT with TAB(tab) when the row
// begins with blanks (tab is 0 when it does not), and the pieces of its text in order. The text
// is the row without trailing blanks, leading ones included: the row as drawn.
struct RowSource {
  int row = 0;
  int tab = 0;
  std::string text{};
  std::vector<PrintPiece> pieces{};
  std::string_view Text(const PrintPiece& piece) const {
    return std::string_view(text).substr(piece.at, piece.size);
  }
  bool operator==(const RowSource&) const = default;
};

// The source of a row, given its text without trailing blanks (not empty), in code page 437.
RowSource SourceOfRow(int row, std::string_view trimmed);

// "LOCATE  r,1": the cursor to row r, column 1.
std::string BuildLocateLine(int row);
// trimmed: the image line without trailing blanks, not empty. "PRINT" with TAB to the column of
// its first non-blank character, then the text and a closing semicolon; the double quote and the
// control bytes in the text are CHR$(n) items. A statement longer than a string may be raises
// error 5.
std::string BuildPrintLine(std::string_view trimmed);

// Turns a screen image's rows into source lines, in order, and checks how the BASIC will paint
// them against the drawing.
class SourceGenerator {
 public:
  explicit SourceGenerator(const Options& options);
  ~SourceGenerator();
  SourceGenerator(const SourceGenerator&) = delete;
  SourceGenerator& operator=(const SourceGenerator&) = delete;

  // The source of image row row (1 to 25), given as read without its line end; nothing for a
  // blank row. Checks its paint. A character that --utf8 cannot convert raises nothing here: it
  // is kept for Finish, and Failed() is true from then on.
  std::optional<RowSource> Source(int row, std::string_view line);
  // A row's lines (without line ends): its LOCATE line and its PRINT line, numbered when the
  // options say so; numbered, a PRINT statement that would make a line longer than
  // kLongestNumberedLine goes on in PRINT statements of their own lines, which paint the same.
  // Raises, with the row: 5 for a statement too long; and 6 when a line number would pass 65529.
  std::vector<std::string> Lines(const RowSource& source);
  // Source, then Lines; none for a blank row.
  std::vector<std::string> Row(int row, std::string_view line);

  // The image has ended: raises error 13 at the first character that --utf8 could not convert,
  // carrying every other one (errors.h, Failure::Also); else adds the warnings that need the
  // whole image.
  void Finish();

  // A row that --utf8 could not convert has been seen: the source is not to be written.
  bool Failed() const { return !faults_.empty(); }
  // What to raise for error, an error that ends the conversion: the first character that --utf8
  // could not convert, carrying the others and then error, when there is one; else error.
  Failure FailureOf(std::optional<Failure> error) const;
  // The columns of the last row given, in screen cells: the column after its last character.
  int LastRowEnd() const { return lastRowEnd_; }
  // Where the BASIC would paint differently from the drawing, as found; the file is not named.
  const std::vector<Warning>& Warnings() const { return warnings_; }

 private:
  std::string Numbered(std::string statement);
  void PrintLines(const RowSource& source, std::vector<std::string>& lines);
  void LookForUtf8(int row, std::string_view line);

  Options options_;
  long nextLineNumber_;
  std::unique_ptr<PaintCheck> check_;
  std::vector<Warning> warnings_;
  std::vector<Failure> faults_;
  int lastRowEnd_ = 1;
  // Without --utf8: whether every byte above 127 so far is part of a well-formed UTF-8
  // character, and where the first of them stands.
  bool allUtf8_ = true;
  int firstUtf8Row_ = 0, firstUtf8Column_ = 0;
};

// The whole source for an image's rows (its lines, without line ends, from the first; only the
// first 25 count), raising as SourceGenerator::Row and Finish do.
std::vector<std::string> GenerateSource(const std::vector<std::string>& rows,
                                        const Options& options);

// The warnings for an image's rows, in the order found.
std::vector<Warning> WarningsFor(const std::vector<std::string>& rows, const Options& options);

}  // namespace qorscreen
