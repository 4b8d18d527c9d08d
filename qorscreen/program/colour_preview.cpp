/*
 * Shows the paint steps in one of two ways: replayed directly through the console, or painted on a
 * screen in memory that is then written to standard output as one coloured text. ColourTextWanted
 * tells when the second applies.
 */
#include "colour_preview.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "colour_text.h"
#include "console.h"
#include "file_errors.h"
#include "write_all.h"

namespace qorscreen {

void PaintStepsOnConsole(const std::vector<PaintStep>& steps, bool colours) {
  console::SetColors(kScreenColours.foreground, kScreenColours.background);
  console::ClearScreen();
  for (const PaintStep& step : steps) {
    switch (step.kind) {
      case PaintStep::Kind::kLocate:
        console::PlaceCursor(step.row, step.column);
        break;
      case PaintStep::Kind::kColour:
        // Skipped colour steps leave the colours set before the clear in force for the whole
        // drawing.
        if (colours) console::SetColors(step.colours.foreground, step.colours.background);
        break;
      case PaintStep::Kind::kPrint:
        if (step.print.tab > 0) console::TabTo(step.print.tab);
        for (const PrintPiece& piece : Pieces(step.print))
          console::Print(piece.In(step.print.text));
        break;
    }
  }
}

bool ColourTextWanted(const Options& options) {
  if (options.previewColour != ColourWhen::kAlways) return false;
  const char* term = std::getenv("TERM");
  // An unset TERM gives null, which must be tested before strcmp and does not count as dumb.
  const bool dumb = term && std::strcmp(term, "dumb") == 0;
  return !isatty(STDOUT_FILENO) || dumb;
}

std::optional<Failure> WriteColourText(const std::vector<PaintStep>& steps) {
  console::Screen screen;
  screen.Clear();
  PaintSteps(steps, screen);
  const std::string text = console::ScreenTextInColour(screen);
  if (console::WriteAll(STDOUT_FILENO, text.data(), text.size())) return std::nullopt;
  return seqfile::FileError(errno, seqfile::Op::kWrite, "standard output");
}

}  // namespace qorscreen
