#include "convert_image.h"

#include <memory>
#include <vector>

#include "colour_layer_file.h"
#include "colour_layer_input.h"
#include "column_unit.h"
#include "convert.h"
#include "entry_program.h"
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

// The source written as the conversion makes it.
class WrittenAsMade final : public SourceSink {
 public:
  explicit WrittenAsMade(seqfile::SourceOutput& output) : output_(output) {}
  void Put(std::string_view lines) override { output_.Put(lines); }

 private:
  seqfile::SourceOutput& output_;
};

// The image's rows read as the conversion comes to them, each row's text let go once the
// conversion has gone on past it where the findings' columns do not need it, so that a long
// image's rows are not all held at once; the reading's next row takes the room let go.
class RowsAsRead final : public RowSupply {
 public:
  RowsAsRead(seqfile::ImageInput& input, Image& image, const ColumnsInUnit& columns)
      : input_(input), image_(image), columns_(columns) {}

  bool Next() override {
    if (!image_.rows.empty() && !columns_.NeedsText(image_.rows.back()))
      std::string().swap(image_.rows.back());
    return input_.NextRow(image_);
  }

 private:
  seqfile::ImageInput& input_;
  Image& image_;
  const ColumnsInUnit& columns_;
};

}  // namespace

void ConvertImage(const FileName& ImageFile, const FileName& OutputFile, const Options& options,
                  Reporter& reporter) {
  // A screen held in another form is read back into a drawing first, with its own colours: one
  // said to be so is read as such (a pipe too), one found so by its content was opened first.
  const auto imported = [&](ImageKind kind) {
    if (!options.colourLayer.empty()) return reporter.Fail(ColoursOfAScreenReadBack(ImageFile));
    ConvertImported(ImageFile, OutputFile, kind, options, reporter);
  };
  if (const std::optional<ImageKind> kind = KindSaid(options)) return imported(*kind);
  seqfile::ImageInput input(ImageFile);
  if (input.OpenFailure()) return reporter.Fail(*input.OpenFailure());
  if (const std::optional<ImageKind> kind = ImportKind(ImageFile, input, options))
    return imported(*kind);
  // A drawing's colour layer is read whole; then the output is opened, and held against both
  // before a byte of the image is read. The layer, with room for its 2,000 cells, is held apart
  // and only when one is named, so that it is neither in the frame nor copied into the image
  // of a run without one.
  std::unique_ptr<ColourLayerInput> layer;
  if (!options.colourLayer.empty()) {
    layer.reset(new ColourLayerInput(ReadColourLayer(options, reporter)));
    if (reporter.Failed()) return;
    if (layer->colours && seqfile::NamesFile(OutputFile, layer->id))
      return reporter.Fail(Failure(kFileAlreadyOpen, OutputFile.name));
  }
  seqfile::SourceOutput output(OutputFile, input.Id(), LeftBehind);
  if (output.OpenFailure()) return reporter.Fail(*output.OpenFailure());
  // The lines go out as they are made where the output takes them so (a new file renamed over it
  // only at the end, or a descriptor), so that the run never holds the whole source, and the rows
  // are read as they are converted; an output written in place gets it whole, once the
  // conversion has succeeded.
  const bool streamed = output.Streams() && options.shape == Shape::kLines;
  // The image made in place, not moved out of what the reading gives.
  seqfile::ImageRead read = streamed ? input.Begin() : input.Read();
  Image& image = read.image;
  if (layer) image.colours = std::move(layer->colours);
  layer.reset();
  ColumnsInUnit findings(image, options, reporter);
  if (streamed) {
    WrittenAsMade sink(output);
    RowsAsRead rows(input, image, findings);
    const Conversion conversion = Convert(image, rows, OutputFile.name, options, findings, sink);
    if (conversion.failure) reporter.Fail(findings.Of(*conversion.failure));
    for (const Failure& failure : conversion.failure ? output.Abandon() : output.Commit())
      reporter.Fail(failure);
    return;
  }
  const Conversion conversion = ConvertToShape(image, OutputFile.name, options, findings,
                                               image.colours ? &image.colours->layer : nullptr);
  if (conversion.failure) reporter.Fail(findings.Of(*conversion.failure));
  const std::vector<Failure> failures =
      conversion.failure ? output.Abandon(conversion.lines) : output.Commit(conversion.lines);
  for (const Failure& failure : failures) reporter.Fail(failure);
}

}  // namespace qorscreen
