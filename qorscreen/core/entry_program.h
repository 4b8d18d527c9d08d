// The source in the shape the options ask for: the LOCATE and PRINT lines alone, a subroutine that
// paints the form and returns, or a whole program that clears the screen, paints the form and
// then edits its fields (a data-entry program) or waits for a key, and ends.
#pragma once

#include <string_view>
#include <vector>

#include "colour_layer.h"
#include "convert.h"
#include "fields.h"
#include "findings.h"
#include "image.h"
#include "options.h"

namespace qorscreen {

// The colours of a field in the data-entry program when no colour layer gives them: black on
// white, so that the field's extent shows once its marks are cleared.
inline constexpr Colours kFieldColours{.foreground = 0, .background = 7};

// The statements that begin a data-entry program's editing of its fields, once the form is
// painted: what follows paints only within the fields. The import ends a program's paint there.
inline constexpr std::string_view kFieldEditingStart = "DEFINT A-Z: NF=";

// A field's colours: those of its first cell in the layer, or kFieldColours without one.
Colours ColoursOfField(const Field& field, const ColourLayer* layer);

// The row the cursor goes to when the program ends: the one below the last row that holds
// anything, row 25 at most.
int RowBelowForm(const Image& image);

// The conversion of the image in options.shape, numbered as options says (10, 10 unless given)
// for the subroutine and the program. A program with options.fields edits the fields that
// FindFields finds, in reading order, in the colours of ColoursOfField; layer, when given, also
// gives the colours the screen is cleared in (its fallback). Failures are those of Convert, and 6
// when a line number would pass 65529.
Conversion ConvertToShape(const Image& image, std::string_view output, const Options& options,
                          Findings& findings, const ColourLayer* layer = nullptr);

}  // namespace qorscreen
