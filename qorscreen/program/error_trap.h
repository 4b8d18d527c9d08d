// The one error trap: what the generator shows and says for a failure, and the exit status it
// ends with. The texts of the codes are the console's table (errors.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "codes.h"
#include "errors.h"
#include "warning.h"

namespace qorscreen {

// What the screen shows: the error's text from the table.
std::string ScreenMessage(const Failure& error);

// Where a failure is reported: on the drawn screen as well, or on standard error alone.
enum class Report { kScreenAndLine, kLineOnly };

// With kScreenAndLine, sounds the bell and writes the screen's message at the cursor with a line
// end. Ends the console where it was started (the cursor goes below the screen's text); then
// writes the
// warnings found before the failure and the failure's diagnostic lines on standard error
// (diagnostics.h). Returns the exit status: the error's code. Raises nothing.
int ErrorTrap(const Failure& error, Report report, const std::vector<Warning>& warnings = {});

// The warnings of a run that did its job, on standard error.
void SayWarnings(const std::vector<Warning>& warnings);

// Ends the console (console::EndProgram); what failed there as a numbered error naming the file.
std::optional<Failure> EndConsole();

}  // namespace qorscreen
