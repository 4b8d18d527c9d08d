#include "convert_image.h"

#include "codes.h"
#include "generator.h"
#include "line_reader.h"
#include "line_writer.h"

namespace qorscreen {

void ConvertImage(const FileName& ImageFile, const FileName& OutputFile, const Options& options) {
  using seqfile::LineReader, seqfile::LineWriter;
  LineReader image(ImageFile.name, ImageFile.standardStream ? LineReader::Source::kStandardInput
                                                            : LineReader::Source::kFile);
  LineWriter output(
      OutputFile.name, image.Id(),
      OutputFile.standardStream ? LineWriter::Target::kStandardOutput : LineWriter::Target::kFile);
  SourceGenerator generator(options);
  try {
    // One image line per screen row: the rest is never read.
    for (int LineCount = 1; LineCount <= kRows && !image.EndOfData(); ++LineCount) {
      const std::string ImageLine = image.ReadLine();
      for (const std::string& line : generator.Row(LineCount, ImageLine)) output.WriteLine(line);
    }
  } catch (BasicError& e) {
    // What the generator raises concerns the image's text, except the line numbers, which are
    // the output's.
    if (e.file().empty()) e.InFile(e.code() == kOverflow ? OutputFile.name : ImageFile.name);
    throw;
  }
  output.Commit();
}

}  // namespace qorscreen
