// The end of a run: the console ended, everything said, the exit status. And the one error trap,
// which a failed run goes through: on a drawn screen it sounds the bell and shows the failure's
// message from the table at the cursor first.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "errors.h"
#include "reporter.h"

namespace qorscreen {

// What the screen shows: the error's text from the table.
std::string ScreenMessage(const Failure& error);

// The failure that an exception stands for: a console fault as its numbered error (a value out of
// range 5, the input ended 62, a typed line longer than any name 64); running out of memory 7, a
// string too long 14, anything else 51.
Failure AsFailure(const std::exception_ptr& thrown);

// Ends the console where it was started (the cursor goes below the screen's text), writing the
// screen's text to standard output only for a run that neither failed nor was cancelled; what
// failed there is a failure of the run too, naming the terminal or standard output. Then writes
// what the reporter holds on standard error. Returns the exit status: the first failure's code,
// else ok.
int EndRun(Reporter& reporter, int ok = 0);

// Where a failure is reported: on the drawn screen as well, or on standard error alone.
enum class Report { kScreenAndLine, kLineOnly };

// For a run that failed: with kScreenAndLine, sounds the bell and writes the screen's message
// for the first failure at the cursor, with a line end; then EndRun. Raises nothing.
int ErrorTrap(Reporter& reporter, Report report);

}  // namespace qorscreen
