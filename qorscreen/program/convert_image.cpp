#include "convert_image.h"

#include "codes.h"
#include "errors.h"
#include "generator.h"
#include "image_reader.h"
#include "quoted_name.h"
#include "source_output.h"

namespace qorscreen {

namespace {

std::string LeftBehind(const std::string& path) {
  return "qorscreen: " + ShownName(path) + ": the temporary file could not be removed\n";
}

}  // namespace

void LookPastTheRows(const Image& image, int lastRowEnd, std::vector<Warning>& warnings) {
  const auto warn = [&](int row, int column, const char* text) {
    warnings.push_back({.file = image.name, .row = row, .column = column, .text = text});
  };
  const int rows = static_cast<int>(image.rows.size());
  if (image.textAfterCtrlZ) {
    // The Ctrl-Z either cut the last line short or begins a line of its own.
    const bool cut = rows > 0 && !image.lastRowEnded;
    warn(cut ? rows : rows + 1, cut ? lastRowEnd : 1,
         "text after this Ctrl-Z byte is not converted: it ends the image");
  }
  if (image.rowWithTextAfter > 0)
    warn(image.rowWithTextAfter, 0, "rows after the 25th are not converted: the screen has 25");
}

void ConvertImage(const FileName& ImageFile, const FileName& OutputFile, const Options& options,
                  std::vector<Warning>& warnings) {
  seqfile::ImageInput input(ImageFile);
  if (input.OpenFailure()) throw *input.OpenFailure();
  seqfile::SourceOutput output(OutputFile, input.Id(), LeftBehind);
  if (output.OpenFailure()) throw *output.OpenFailure();
  const Image image = input.Read().image;
  std::vector<std::string> lines;
  SourceGenerator generator(options);
  const auto said = [&] {
    for (Warning w : generator.Warnings()) {
      w.file = ImageFile.name;
      warnings.push_back(std::move(w));
    }
  };
  try {
    try {
      // One image line per screen row: the rest is never converted.
      for (int LineCount = 1; LineCount <= static_cast<int>(image.rows.size()); ++LineCount) {
        const std::string& ImageLine = image.rows[LineCount - 1];
        const std::optional<RowSource> row = generator.Source(LineCount, ImageLine);
        if (!row || generator.Failed()) continue;
        for (std::string& line : generator.Lines(*row)) lines.push_back(std::move(line));
      }
      if (image.failure) throw *image.failure;
    } catch (Failure& e) {
      throw generator.FailureOf(std::move(e));
    }
    generator.Finish();
  } catch (Failure& e) {
    said();
    // What the generator raises concerns the image's text, except the line numbers, which are
    // the output's.
    if (e.file().empty()) e.InFile(e.code() == kOverflow ? OutputFile.name : ImageFile.name);
    for (Failure& left : output.Abandon(lines)) e.Also(std::move(left));
    throw;
  }
  said();
  LookPastTheRows(image, generator.LastRowEnd(), warnings);
  std::vector<Failure> failures = output.Commit(lines);
  if (failures.empty()) return;
  for (std::size_t i = 1; i < failures.size(); ++i) failures.front().Also(std::move(failures[i]));
  throw failures.front();
}

}  // namespace qorscreen
