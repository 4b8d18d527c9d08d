// The one error trap: what the generator shows and says for a failure, and the exit status it
// ends with. The texts of the codes are the console's table (errors.h).
#pragma once

#include <string>

#include "codes.h"

namespace qorscreen {

// The error's text by its code; "Unprintable error" for a code past the table.
std::string_view TextOf(ErrorCode code);

// What the screen shows: the error's text, and where the image holds a character that cannot be
// converted, its row and column ("Type mismatch in row 3, column 12").
std::string ScreenMessage(const BasicError& error);

// "qorscreen: NAME: Message" with its line end: the file the failure concerns, with the row and
// the column where they are known ("form.txt:3:12"), the error's text and its detail in
// parentheses; "qorscreen: Message" when no file is concerned.
std::string DiagnosticLine(const BasicError& error);

// Sounds the bell, writes the screen's message at the cursor with a line end and the diagnostic
// line on standard error (unless that is the terminal the screen is drawn on, which shows the
// message already). Returns the exit status: the error's code. Raises nothing.
int ErrorTrap(const BasicError& error);

}  // namespace qorscreen
