// The conversion: a screen image's rows, as read, into the source's lines, every warning and
// error said as it is found. It reads and writes nothing and raises nothing; the program reads
// the image before it and writes the source after it, and the preview paints its rows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "colour_rows.h"
#include "errors.h"
#include "findings.h"
#include "image.h"
#include "options.h"
#include "row_source.h"

namespace qorscreen {

// What the conversion is for: the source, or the rows' paint alone (the preview, which writes no
// source and so meets none of its limits).
enum class Make { kSource, kPaint };

struct Conversion {
  // kSource: the source's lines without line ends, two or more for each non-blank row; all of
  // them when there is no failure, else those of the rows before it.
  std::vector<std::string> lines{};
  // kPaint: what paints each non-blank row, in order.
  std::vector<RowSource> rows{};
  // kPaint with a colour layer: what paints the rows in their colours, in order (rows is empty).
  std::vector<PaintStep> steps{};
  // With a colour layer: the source's COLOR statements.
  int colourStatements = 0;
  // The first error, which ends the run with its code, naming its file, row and column where it
  // has them: a character that --utf8 cannot convert (the rows after it are still looked at for
  // more), a statement too long (5), line numbers past 65529 (6, in the output), the image's own
  // failure to read (14 for a line too long). Every other error, and every warning, went to
  // findings as it was found.
  std::optional<Failure> failure{};
};

// Where the source goes as the conversion makes it, rather than into Conversion::lines: whole
// lines, each followed by CR LF, so that a source of megabytes is never held whole. The
// conversion hands them on once the rows it has made fill a piece of kPiece bytes (the sink
// writes those as they lie, without a copy), and the rest at its end.
class SourceSink {
 public:
  // The bytes that the sink gathers before it writes them.
  static constexpr std::size_t kPiece = std::size_t{1} << 16;
  virtual ~SourceSink() = default;
  virtual void Put(std::string_view lines) = 0;
};

// Where a conversion takes its image's rows from as it goes, rather than from rows read whole
// before it: each Next adds the image's next row to its rows and says true, or says false once
// there is none, with the image's failure and what lies past its rows then set as a reading of
// the whole image sets them. It is not asked again after a failure that ends the conversion.
class RowSupply {
 public:
  virtual ~RowSupply() = default;
  virtual bool Next() = 0;
};

// Converts the image's rows (only the first 25 count). output names the file the lines go to,
// for error 6. Warnings that need the whole image (a cell painted otherwise, UTF-8 read as
// bytes, text after a Ctrl-Z, rows after the 25th) come only from a conversion without failure.
Conversion Convert(const Image& image, std::string_view output, const Options& options,
                   Findings& findings, Make make = Make::kSource);
// The same conversion of the source, its lines handed to sink as they are made (lines stays
// empty): sink gets every line Convert would give, in order, and on a failure those before it.
Conversion Convert(const Image& image, std::string_view output, const Options& options,
                   Findings& findings, SourceSink& sink);
// The same, the rows taken from supply as the conversion comes to them (image holds none yet).
Conversion Convert(const Image& image, RowSupply& supply, std::string_view output,
                   const Options& options, Findings& findings, SourceSink& sink);

}  // namespace qorscreen
