#include "convert_image.h"

#include "codes.h"
#include "errors.h"
#include "generator.h"
#include "line_reader.h"
#include "line_writer.h"
#include "quoted_name.h"

namespace qorscreen {

namespace {

std::string LeftBehind(const std::string& path) {
  return "qorscreen: " + ShownName(path) + ": the temporary file could not be removed\n";
}

constexpr std::size_t kLookAhead = 64 * 1024;

}  // namespace

void LookPastTheRows(seqfile::LineReader& image, int lastRowEnd, std::vector<Warning>& warnings) {
  if (!image.IsFile()) return;
  const auto warn = [&](int row, int column, const char* text) {
    warnings.push_back({.file = image.Name(), .row = row, .column = column, .text = text});
  };
  try {
    if (image.EndOfData()) {
      if (!image.EndedAtCtrlZ()) return;
      // The Ctrl-Z either cut the last line short or begins a line of its own.
      const bool cut = image.LinesRead() > 0 && !image.LineEndRead();
      const int row = cut ? image.LinesRead() : image.LinesRead() + 1;
      if (row <= kRows && image.TextAfterCtrlZ(kLookAhead))
        warn(row, cut ? lastRowEnd : 1, "text after this Ctrl-Z byte is not converted: it ends the image");
      return;
    }
    if (const int row = image.RowWithTextAhead(kLookAhead))
      warn(row, 0, "rows after the 25th are not converted: the screen has 25");
  } catch (const Failure&) {
    // A failing read ends the look: the conversion is done.
  }
}

void ConvertImage(const FileName& ImageFile, const FileName& OutputFile, const Options& options,
                  std::vector<Warning>& warnings) {
  using seqfile::LineReader, seqfile::LineWriter;
  LineReader image(ImageFile.name, ImageFile.standardStream ? LineReader::Source::kStandardInput
                                                            : LineReader::Source::kFile);
  LineWriter output(
      OutputFile.name, image.Id(),
      OutputFile.standardStream ? LineWriter::Target::kStandardOutput : LineWriter::Target::kFile,
      LeftBehind);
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
      for (int LineCount = 1; LineCount <= kRows && !image.EndOfData(); ++LineCount) {
        const std::string ImageLine = image.ReadLine();
        const std::optional<RowSource> row = generator.Source(LineCount, ImageLine);
        if (!row || generator.Failed()) continue;
        for (const std::string& line : generator.Lines(*row)) output.WriteLine(line);
      }
    } catch (Failure& e) {
      throw generator.FailureOf(std::move(e));
    }
    generator.Finish();
  } catch (Failure& e) {
    said();
    // What the generator raises concerns the image's text, except the line numbers, which are
    // the output's.
    if (e.file().empty()) e.InFile(e.code() == kOverflow ? OutputFile.name : ImageFile.name);
    if (std::optional<Failure> left = output.Abandon()) e.Also(*left);
    throw;
  }
  said();
  LookPastTheRows(image, generator.LastRowEnd(), warnings);
  output.Commit();
}

}  // namespace qorscreen
