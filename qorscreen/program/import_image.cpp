#include "import_image.h"

#include "console.h"
#include "convert.h"
#include "entry_program.h"
#include "error_trap.h"
#include "import_screen.h"
#include "layer_writer.h"
#include "quoted_name.h"
#include "screen_drawing.h"
#include "source_output.h"
#include "temporary_file.h"
#include "whole_file.h"

namespace qorscreen {

namespace {

std::string LeftBehind(const std::string& path) {
  return "qorscreen: " + ShownName(path) + ": the temporary file could not be removed\n";
}

void SayNotes(const std::vector<ImportNote>& notes, std::string_view file, Reporter& reporter) {
  for (const ImportNote& note : notes) reporter.Note(file, note.row, note.column, note.text);
}

// The kind to read bytes as: the one asked for, or the one their content makes certain.
ImageKind KindOf(const std::string& bytes, const Options& options) {
  if (options.imageKind != ImageKind::kFound) return options.imageKind;
  constexpr std::size_t kHead = 4096, kTail = 128;
  const std::string_view all(bytes);
  return KindByContent(all.substr(0, kHead),
                       all.size() >= kTail ? all.substr(all.size() - kTail) : "", all.size());
}

// The file read whole and its screen painted; the drawing made of it. None when it could not be
// read or painted, which reporter has been told.
struct ReadBack {
  WholeFile file;
  std::optional<ScreenDrawing> drawing;
};

ReadBack ReadBackScreen(const FileName& source, std::optional<ImageKind> kind,
                        const Options& options, Reporter& reporter) {
  ReadBack back{.file = ReadWholeFile(source), .drawing = std::nullopt};
  if (back.file.failure) {
    reporter.Fail(*back.file.failure);
    return back;
  }
  ImageKind read = kind ? *kind : KindOf(back.file.bytes, options);
  // A file without a statement is the empty program, whose screen is blank.
  if (read == ImageKind::kText &&
      back.file.bytes.find_first_not_of(" \t\r\n\x1a") == std::string::npos)
    read = ImageKind::kBasic;
  if (read == ImageKind::kText || read == ImageKind::kFound) {
    reporter.Fail(Failure(kBadFileMode, source.name)
                      .WithDetail("it reads as a drawing; --from=basic, screen or ansi says what "
                                  "else it is"));
    return back;
  }
  const Imported imported = ImportScreen(read, back.file.bytes, source.name);
  SayNotes(imported.notes, source.name, reporter);
  if (imported.failure) {
    reporter.Fail(*imported.failure);
    return back;
  }
  back.drawing = DrawingOf(imported.screen, options.utf8Image);
  return back;
}

// The cells of each drawn row: its bytes, or with UTF-8 its characters.
std::vector<int> CellWidths(const std::vector<std::string>& rows, bool utf8) {
  std::vector<int> widths;
  for (const std::string& row : rows) {
    int cells = 0;
    for (const char byte : row)
      if (!utf8 || (static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++cells;
    widths.push_back(cells);
  }
  return widths;
}

qorscreen::Image ImageOf(const std::string& name, const ScreenDrawing& drawing) {
  qorscreen::Image image{.name = name, .rows = drawing.rows};
  image.lastRowEnded = true;
  if (drawing.coloured) image.colours = DrawnColours{.name = name, .layer = drawing.layer};
  return image;
}

}  // namespace

Failure ColoursOfAScreenReadBack(const FileName& image) {
  return Failure(kBadFileMode, image.name)
      .WithDetail(
          "a screen read back brings its own colours: --colours names a drawing's layer, "
          "or with --import the layer written");
}

std::string DefaultLayerName(const std::string& drawing) {
  const std::size_t slash = drawing.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = drawing.rfind('.');
  // A leading dot names a hidden file, not an extension.
  const bool extension = dot != std::string::npos && dot > base;
  return (extension ? drawing.substr(0, dot) : drawing) + ".col";
}

std::optional<ImageKind> KindSaid(const Options& options) {
  if (options.imageKind == ImageKind::kText || options.imageKind == ImageKind::kFound)
    return std::nullopt;
  return options.imageKind;
}

std::optional<ImageKind> ImportKind(const FileName& name, seqfile::ImageInput& image,
                                    const Options& options) {
  switch (options.imageKind) {
    case ImageKind::kText:
      return std::nullopt;
    case ImageKind::kFound:
      break;
    default:
      return options.imageKind;
  }
  // Only a regular file named as such is looked at, through the image's own descriptor: standard
  // input, a pipe or a device is a drawing, read once.
  if (name.standardStream) return std::nullopt;
  constexpr std::size_t kHead = 4096;
  constexpr std::size_t kTail = 128;
  const std::optional<seqfile::ImageInput::Ends> ends = image.PeekEnds(kHead, kTail);
  if (!ends) return std::nullopt;
  const ImageKind kind = KindByContent(ends->head, ends->tail, ends->size);
  if (kind == ImageKind::kText) return std::nullopt;
  return kind;
}

void ImportImage(const FileName& source, const FileName& drawing, const std::string& layer,
                 const Options& options, Reporter& reporter) {
  const ReadBack back = ReadBackScreen(source, std::nullopt, options, reporter);
  if (!back.drawing) return;
  SayNotes(back.drawing->notes, drawing.name, reporter);
  std::optional<std::vector<std::string>> layerLines;
  FileName layerFile{.name = layer, .standardStream = layer == "-"};
  if (back.drawing->coloured) {
    layerLines = LayerLines(back.drawing->layer, CellWidths(back.drawing->rows, options.utf8Image));
    if (!layerLines)
      return reporter.Fail(Failure(kOverflow, source.name)
                               .WithDetail("more pairs of colours than a colour layer's " +
                                           std::to_string(LayerKeys()) + " keys"));
    if (layerFile.name.empty() && !drawing.standardStream)
      layerFile.name = DefaultLayerName(drawing.name);
    if (layerFile.name.empty()) {
      reporter.Note(source.name, 0, 0,
                    "the cells' colours are not written: --colours=FILE names their layer");
      layerLines.reset();
    } else if (layerFile.name == drawing.name ||
               (layerFile.standardStream && drawing.standardStream)) {
      return reporter.Fail(Failure(kFileAlreadyOpen, layerFile.name)
                               .WithDetail("the colour layer and the drawing are one file"));
    }
  }
  // Both outputs opened before either is written, and put in place together: a run that fails
  // or is interrupted before the drawing is in its place leaves the old drawing and the old layer.
  seqfile::SourceOutput out(drawing, back.file.id, LeftBehind);
  if (out.OpenFailure()) return reporter.Fail(*out.OpenFailure());
  if (!layerLines) {
    for (const Failure& failure : out.Commit(back.drawing->rows)) reporter.Fail(failure);
    return;
  }
  seqfile::SourceOutput layerOut(layerFile, back.file.id, LeftBehind);
  if (layerOut.OpenFailure()) {
    reporter.Fail(*layerOut.OpenFailure());
    for (const Failure& failure : out.Abandon({})) reporter.Fail(failure);
    return;
  }
  for (const Failure& failure :
       seqfile::SourceOutput::CommitTogether(out, back.drawing->rows, layerOut, *layerLines))
    reporter.Fail(failure);
}

void ConvertImported(const FileName& ImageFile, const FileName& OutputFile, ImageKind kind,
                     const Options& options, Reporter& reporter) {
  // As ConvertImage: the image opened and read, the output held against it; then the conversion.
  Options asDrawn = options;
  asDrawn.utf8Image = false;  // the imported rows are code page 437 bytes
  asDrawn.imageKind = ImageKind::kText;
  const ReadBack back = ReadBackScreen(ImageFile, kind, asDrawn, reporter);
  if (back.file.failure && !back.file.opened) return;
  seqfile::SourceOutput output(OutputFile, back.file.id, LeftBehind);
  if (output.OpenFailure()) return reporter.Fail(*output.OpenFailure());
  if (!back.drawing) return (void)output.Abandon({});
  SayNotes(back.drawing->notes, ImageFile.name, reporter);
  const Image image = ImageOf(ImageFile.name, *back.drawing);
  const Conversion conversion = ConvertToShape(image, OutputFile.name, asDrawn, reporter,
                                               image.colours ? &image.colours->layer : nullptr);
  if (conversion.failure) reporter.Fail(*conversion.failure);
  const std::vector<Failure> failures =
      conversion.failure ? output.Abandon(conversion.lines) : output.Commit(conversion.lines);
  for (const Failure& failure : failures) reporter.Fail(failure);
}

seqfile::ImageRead ReadImported(const FileName& ImageFile, ImageKind kind, Reporter& reporter) {
  Options asDrawn;
  const ReadBack back = ReadBackScreen(ImageFile, kind, asDrawn, reporter);
  seqfile::ImageRead read{.image = {}, .id = back.file.id, .opened = back.file.opened};
  if (back.drawing) {
    read.image = ImageOf(ImageFile.name, *back.drawing);
    SayNotes(back.drawing->notes, ImageFile.name, reporter);
  }
  return read;
}

int ImportRun(const std::vector<std::string>& names, const Options& options,
              const std::string& layer) {
  console::SetSignalCleanup(seqfile::RemoveTemporaryOnSignal);
  Reporter reporter;
  // "-" is standard input or output, as for a conversion.
  const auto operand = [](const std::string& name) {
    return FileName{.name = name, .standardStream = name == "-"};
  };
  ImportImage(operand(names[0]), operand(names[1]), layer, options, reporter);
  return reporter.Failed() ? ErrorTrap(reporter, Report::kLineOnly) : EndRun(reporter);
}

}  // namespace qorscreen
