// What a run says on standard error: its warnings and its failure, each on a line of its own. A
// place in the image is written as compilers write one, so that editors (vim's quickfix, Emacs'
// compilation mode) go to it: "form.txt:3:81: warning: ...", "form.txt:3:12: error: ...". A
// failure without a place is "qorscreen: NAME: Message".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "codes.h"
#include "errors.h"
#include "warning.h"

namespace qorscreen {

// The error's text by its code; "Unprintable error" for a code past the table.
std::string_view TextOf(ErrorCode code);

// The lines for one failure, with their line ends. With a row: "FILE:ROW:COL: error: Message
// (detail)", the column left out where it is not known; else "qorscreen: FILE: Message
// (detail)", or "qorscreen: Message" when no file is concerned. The file is quoted where it holds
// control bytes. The failures it carries (Failure::Also) follow, in the file of the first
// when they name none.
std::string DiagnosticLine(const Failure& error);

// "FILE:ROW:COL: warning: TEXT" with its line end; ":COL" left out for a whole row.
std::string WarningLine(const Warning& warning);

// Everything to say: the warnings and the places of the failure (error may be null) in row and
// column order, at most kMostOfAKind of each kind, then how many more there are, then what
// has no place.
inline constexpr std::size_t kMostOfAKind = 50;
std::string Diagnostics(const std::vector<Warning>& warnings, const Failure* error);

}  // namespace qorscreen
