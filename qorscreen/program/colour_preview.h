// The preview in colour: the steps that paint a drawing in its layer's colours, through the
// console, and the painted screen as text with its colours where it goes out as text.
#pragma once

#include <optional>
#include <vector>

#include "colour_rows.h"
#include "errors.h"
#include "options.h"

namespace qorscreen {

// Paints the steps through the console, on a screen cleared in light grey on black; without
// colours, their COLOR statements are left out.
void PaintStepsOnConsole(const std::vector<PaintStep>& steps, bool colours);

// Whether the painted screen goes to standard output as text in colour: asked for with
// --color=always, where standard output is no terminal that the screen is drawn on.
bool ColourTextWanted(const Options& options);

// The screen that the steps paint, as text with SGR sequences, to standard output; its failure.
std::optional<Failure> WriteColourText(const std::vector<PaintStep>& steps);

}  // namespace qorscreen
