// The generated source: the LOCATE and PRINT statements that paint a screen image's rows, a row
// at a time as the conversion reads them, or for a whole image at once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "options.h"

namespace qorscreen {

// "LOCATE  r,1": the cursor to row r, column 1.
std::string BuildLocateLine(int row);
// trimmed: the image line without trailing blanks, not empty. "PRINT" with TAB to the column of
// its first non-blank character, then the text and a closing semicolon; a double quote, CR, LF or
// Ctrl-Z in the text is a CHR$(n) item. A statement longer than a string may be raises error 5.
std::string BuildPrintLine(std::string_view trimmed);

// Turns a screen image's rows into source lines, in order.
class SourceGenerator {
 public:
  explicit SourceGenerator(const Options& options) : options_(options) {}

  // The lines (without line ends) for image row row (1 to 25), given as read without its line
  // end: none for a blank row, else its LOCATE line and its PRINT line, numbered when the options
  // say so. Raises, with the row: 13 for a character --utf8 cannot convert (with its column too)
  // and 5 for a statement too long; and 6 when a line number would pass 65529.
  std::vector<std::string> Row(int row, std::string_view line);

 private:
  std::string Numbered(int row, std::string statement);

  Options options_;
  long nextLineNumber_ = options_.firstLineNumber;
};

// The whole source for an image's rows (its lines, without line ends, from the first; only the
// first 25 count), raising as SourceGenerator::Row does.
std::vector<std::string> GenerateSource(const std::vector<std::string>& rows,
                                        const Options& options);

}  // namespace qorscreen
