#include "preview.h"

#include <optional>

#include "codes.h"
#include "errors.h"
#include "console.h"
#include "convert_image.h"
#include "error_trap.h"
#include "generator.h"
#include "image_reader.h"
#include "prompts.h"
#include "start_up.h"

namespace qorscreen {

namespace {

// The rows' sources, read as the conversion reads them.
std::vector<RowSource> ReadRows(const FileName& ImageFile, const Options& options,
                                std::vector<Warning>& warnings) {
  const seqfile::ImageRead read = seqfile::ReadImage(ImageFile);
  if (!read.opened) throw *read.image.failure;
  const Image& image = read.image;
  SourceGenerator generator(options);
  const auto said = [&] {
    for (Warning w : generator.Warnings()) {
      w.file = ImageFile.name;
      warnings.push_back(std::move(w));
    }
  };
  std::vector<RowSource> rows;
  try {
    try {
      for (int LineCount = 1; LineCount <= static_cast<int>(image.rows.size()); ++LineCount)
        if (std::optional<RowSource> row = generator.Source(LineCount, image.rows[LineCount - 1]))
          rows.push_back(std::move(*row));
      if (image.failure) throw *image.failure;
    } catch (Failure& e) {
      throw generator.FailureOf(std::move(e));
    }
    generator.Finish();
  } catch (Failure& e) {
    said();
    if (e.file().empty()) e.InFile(ImageFile.name);
    throw;
  }
  said();
  LookPastTheRows(image, generator.LastRowEnd(), warnings);
  return rows;
}

// What the rows' LOCATE and PRINT statements do, on a screen that BASIC's CLS cleared.
void Paint(const std::vector<RowSource>& rows) {
  console::SetColors(7, 0);
  console::ClearScreen();
  for (const RowSource& row : rows) {
    console::PlaceCursor(row.row, 1);
    if (row.tab > 0) console::TabTo(row.tab);
    for (const PrintPiece& piece : row.pieces) console::Print(row.Text(piece));
  }
}

}  // namespace

int Preview(const std::vector<std::string>& names, const Options& options) {
  FileName ImageFile = Operand(names.empty() ? std::string() : names[0]);
  // The painted screen is the output: drawn on the terminal that standard output is, else
  // written to it as text.
  console::Begin({.inputIsData = ImageFile.standardStream,
                  .outputIsData = false,
                  .screenTextAtEnd = true});
  std::vector<Warning> warnings;
  bool prompted = false;
  try {
    if (ImageFile.name.empty()) {
      prompted = true;
      console::SetColors(3, 0);
      console::ClearScreen();
      const std::optional<std::string> name = PromptImageName();
      if (!name) {
        if (std::optional<Failure> ending = EndConsole())
          return ErrorTrap(*ending, Report::kLineOnly, warnings);
        return kCancelled;
      }
      ImageFile = {.name = *name};
    }
    Paint(ReadRows(ImageFile, options, warnings));
  } catch (...) {
    return ErrorTrap(AsFailure(std::current_exception()),
                     prompted ? Report::kScreenAndLine : Report::kLineOnly, warnings);
  }
  // The painted screen is the preview's output: not written, it is a failure.
  if (std::optional<Failure> ending = EndConsole())
    return ErrorTrap(*ending, Report::kLineOnly, warnings);
  SayWarnings(warnings);
  return 0;
}

}  // namespace qorscreen
