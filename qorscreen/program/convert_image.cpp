#include "convert_image.h"

#include <optional>
#include <vector>

#include "codes.h"
#include "convert.h"
#include "errors.h"
#include "line_reader.h"
#include "line_writer.h"
#include "quoted_name.h"

namespace qorscreen {

namespace {

constexpr std::size_t kLookAhead = 64 * 1024;

std::string LeftBehind(const std::string& path) {
  return "qorscreen: " + ShownName(path) + ": the temporary file could not be removed\n";
}

// The image's rows as the conversion takes them, and what lies past them.
Image ReadRows(seqfile::LineReader& reader) {
  Image image{.name = reader.Name()};
  try {
    while (image.rows.size() < static_cast<std::size_t>(kRows) && !reader.EndOfData())
      image.rows.push_back(reader.ReadLine());
  } catch (const Failure& e) {
    image.failure = e;
    return image;
  }
  image.lastRowEnded = reader.LineEndRead();
  if (!reader.IsFile()) return image;
  try {
    if (reader.EndOfData()) {
      image.endedAtCtrlZ = reader.EndedAtCtrlZ();
      image.textAfterCtrlZ = image.endedAtCtrlZ && reader.TextAfterCtrlZ(kLookAhead);
    } else {
      image.rowWithTextAfter = reader.RowWithTextAhead(kLookAhead);
    }
  } catch (const Failure&) {
    // A failing read ends the look: the conversion is done.
  }
  return image;
}

}  // namespace

void ConvertImage(const FileName& ImageFile, const FileName& OutputFile, const Options& options,
                  Reporter& reporter) {
  using seqfile::LineReader, seqfile::LineWriter;
  std::optional<LineReader> reader;
  std::optional<LineWriter> output;
  try {
    reader.emplace(ImageFile.name, ImageFile.standardStream ? LineReader::Source::kStandardInput
                                                            : LineReader::Source::kFile);
    output.emplace(
        OutputFile.name, reader->Id(),
        OutputFile.standardStream ? LineWriter::Target::kStandardOutput : LineWriter::Target::kFile,
        LeftBehind);
  } catch (const Failure& e) {
    return reporter.Fail(e);
  }
  const Image image = ReadRows(*reader);
  const Conversion conversion = Convert(image, OutputFile.name, options, reporter);
  try {
    for (const std::string& line : conversion.lines) output->WriteLine(line);
    if (conversion.failure) {
      reporter.Fail(*conversion.failure);
      if (std::optional<Failure> left = output->Abandon()) reporter.Fail(*left);
      return;
    }
    output->Commit();
  } catch (const Failure& e) {
    reporter.Fail(e);
    for (const Failure& also : e.also()) reporter.Fail(also);
  }
}

}  // namespace qorscreen
