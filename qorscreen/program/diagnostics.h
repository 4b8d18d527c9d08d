// How a run's warnings and failures are written on standard error, each on a line of its own. A
// place in the image is written as compilers write one, so that editors (vim's quickfix, Emacs'
// compilation mode) go to it: "form.txt:3:81: warning: ...", "form.txt:3:12: error: ...". A
// failure without a place is "qorscreen: NAME: Message".
#pragma once

#include <string>
#include <string_view>

#include "errors.h"
#include "warning.h"

namespace qorscreen {

// The error's text by its code; "Unprintable error" for a code past the table.
std::string_view TextOf(ErrorCode code);

// Whether the failure has a place in a file, a row of it: then it is said as compilers say one.
bool HasPlace(const Failure& error);

// The line for a failure, with its line end. With a place: "FILE:ROW:COL: error: Message
// (detail)", the column left out where it is not known; else "qorscreen: FILE: Message
// (detail)", or "qorscreen: Message" when no file is concerned. The file is quoted as
// quoted_name.h says: before a place only where it holds control bytes (editors read it up to the
// colon), else wherever a shell would not take it as one word.
std::string DiagnosticLine(const Failure& error);

// "FILE:ROW:COL: warning: TEXT" with its line end; ":COL" left out for a whole row.
std::string WarningLine(const Warning& warning);

}  // namespace qorscreen
