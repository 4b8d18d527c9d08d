#include "preview.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "byte_scan.h"
#include "codes.h"
#include "colour_layer_input.h"
#include "colour_preview.h"
#include "column_unit.h"
#include "console.h"
#include "convert.h"
#include "convert_image.h"
#include "error_trap.h"
#include "image_reader.h"
#include "import_image.h"
#include "prompts.h"
#include "row_source.h"
#include "start_up.h"

namespace qorscreen {

namespace {

// The first place from `from` on whose byte a string literal may hold (not NeedsChr);
// text.size() when none is. Eight bytes at a time while all are control bytes.
std::size_t FindNoChr(std::string_view text, std::size_t from) {
  using namespace byte_scan;
  std::size_t at = from;
  // A byte of 32 or more sets its high bit when 0x60 is added, one of 128 or more has it set.
  for (; at + 8 <= text.size(); at += 8) {
    const std::uint64_t word = Word(text.data() + at);
    if (((word + kOnes * 0x60) | word) & kHighs) break;
  }
  while (at < text.size() && NeedsChr(text[at])) ++at;
  return at;
}

// What the rows' LOCATE and PRINT statements do, on a screen that BASIC's CLS cleared: each
// string as one, and each run of CHR$ items, a string of one byte each, at once.
void Paint(const std::vector<RowSource>& rows) {
  console::SetColors(7, 0);
  console::ClearScreen();
  for (const RowSource& row : rows) {
    console::PlaceCursor(row.row, 1);
    if (row.tab > 0) console::TabTo(row.tab);
    const std::string_view text = row.text;
    for (std::size_t at = row.tab > 0 ? static_cast<std::size_t>(row.tab) - 1 : 0;
         at < text.size();) {
      std::size_t end = at;
      if (NeedsChr(text[at])) {
        end = FindNoChr(text, at);
        console::PrintEach(text.substr(at, end - at));
      } else {
        end = FindNeedsChr(text, at + 1);
        console::Print(text.substr(at, end - at));
      }
      at = end;
    }
  }
}

// The image read and painted, or its failure reported.
void Show(const FileName& ImageFile, const Options& options, Reporter& reporter) {
  // A screen held in another form is read back into a drawing of code page 437 bytes first, with
  // its own colours; a drawing takes those of its colour layer, read first, whole.
  // One said to be another kind is not opened as a drawing first (a pipe is read once).
  std::optional<ImageKind> kind = KindSaid(options);
  std::optional<seqfile::ImageInput> input;
  if (!kind) {
    input.emplace(ImageFile);
    if (input->OpenFailure()) return reporter.Fail(*input->OpenFailure());
    kind = ImportKind(ImageFile, *input, options);
  }
  if (kind && !options.colourLayer.empty())
    return reporter.Fail(ColoursOfAScreenReadBack(ImageFile));
  ColourLayerInput layer;
  if (!kind) layer = ReadColourLayer(options, reporter);
  if (reporter.Failed()) return;
  seqfile::ImageRead read = kind ? ReadImported(ImageFile, *kind, reporter) : input->Read();
  if (reporter.Failed()) return;
  if (!read.opened) return reporter.Fail(*read.image.failure);
  Options asDrawn = options;
  if (kind) asDrawn.utf8Image = false;
  if (!kind) read.image.colours = std::move(layer.colours);
  const bool coloured = read.image.colours.has_value();
  ColumnsInUnit findings(read.image, asDrawn, reporter);
  const Conversion conversion = Convert(read.image, {}, asDrawn, findings, Make::kPaint);
  if (conversion.failure) return reporter.Fail(findings.Of(*conversion.failure));
  if (coloured) {
    PaintStepsOnConsole(conversion.steps, options.previewColour != ColourWhen::kNever);
  } else {
    Paint(conversion.rows);
  }
  if (ColourTextWanted(options))
    if (std::optional<Failure> failure =
            WriteColourText(coloured ? conversion.steps : StepsOf(conversion.rows)))
      reporter.Fail(*failure);
}

}  // namespace

int Preview(const std::vector<std::string>& names, const Options& options) {
  FileName ImageFile = Operand(names.empty() ? std::string() : names[0]);
  // The painted screen is the output: drawn on the terminal that standard output is, else
  // written to it as text.
  console::Begin({.inputIsData = ImageFile.standardStream || options.colourLayer == "-",
                  .outputIsData = false,
                  .screenTextAtEnd = !ColourTextWanted(options)});
  Reporter reporter;
  bool prompted = false;
  try {
    if (ImageFile.name.empty()) {
      prompted = true;
      console::SetColors(3, 0);
      console::ClearScreen();
      const Answer answer = PromptImageName();
      if (answer.end == Answer::End::kEsc) return EndRun(reporter, kCancelled);
      if (answer.end == Answer::End::kInputEnded) reporter.Fail(Failure(kInputPastEnd));
      ImageFile = {.name = answer.name};
    }
    if (!reporter.Failed()) Show(ImageFile, options, reporter);
  } catch (...) {
    reporter.Fail(AsFailure(std::current_exception()));
  }
  // The painted screen is the preview's output: not written, it is a failure (EndRun says so).
  if (reporter.Failed())
    return ErrorTrap(reporter, prompted ? Report::kScreenAndLine : Report::kLineOnly);
  return EndRun(reporter);
}

}  // namespace qorscreen
