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

// "qorscreen: NAME: Message" with its line end: the file the failure concerns (quoted where it
// holds control bytes), with the row and the column where they are known ("form.txt:3:12"), the
// error's text and its detail in parentheses; "qorscreen: Message" when no file is concerned.
std::string DiagnosticLine(const BasicError& error);

// Where a failure is reported: on the drawn screen as well, or on standard error alone.
enum class Report { kScreenAndLine, kLineOnly };

// With kScreenAndLine, sounds the bell, writes the screen's message at the cursor with a line end
// and ends the console (the cursor goes below the screen's text); then, either way, writes the
// diagnostic line on standard error. Returns the exit status: the error's code. Raises nothing.
int ErrorTrap(const BasicError& error, Report report);

}  // namespace qorscreen
