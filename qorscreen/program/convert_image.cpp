#include "convert_image.h"

#include <vector>

#include "convert.h"
#include "errors.h"
#include "image_reader.h"
#include "import_image.h"
#include "quoted_name.h"
#include "source_output.h"

namespace qorscreen {

namespace {

std::string LeftBehind(const std::string& path) {
  return "qorscreen: " + ShownName(path) + ": the temporary file could not be removed\n";
}

}  // namespace

void ConvertImage(const FileName& ImageFile, const FileName& OutputFile, const Options& options,
                  Reporter& reporter) {
  // A screen held in another form is read back into a drawing first.
  if (const std::optional<ImageKind> kind = ImportKind(ImageFile, options))
    return ConvertImported(ImageFile, OutputFile, *kind, options, reporter);
  // The image is opened, then the output, which is held against it before a byte is read.
  seqfile::ImageInput input(ImageFile);
  if (input.OpenFailure()) return reporter.Fail(*input.OpenFailure());
  seqfile::SourceOutput output(OutputFile, input.Id(), LeftBehind);
  if (output.OpenFailure()) return reporter.Fail(*output.OpenFailure());
  const Image image = input.Read().image;
  const Conversion conversion = Convert(image, OutputFile.name, options, reporter);
  if (conversion.failure) reporter.Fail(*conversion.failure);
  const std::vector<Failure> failures =
      conversion.failure ? output.Abandon(conversion.lines) : output.Commit(conversion.lines);
  for (const Failure& failure : failures) reporter.Fail(failure);
}

}  // namespace qorscreen
