#include "error_trap.h"

#include <unistd.h>

#include <new>
#include <stdexcept>

#include "console.h"
#include "diagnostics.h"
#include "fault.h"
#include "file_errors.h"
#include "write_all.h"

namespace qorscreen {

std::string ScreenMessage(const Failure& error) {
  return std::string(TextOf(error.code()));
}

Failure AsFailure(const std::exception_ptr& thrown) {
  try {
    std::rethrow_exception(thrown);
  } catch (const console::Fault& e) {
    switch (e.kind()) {
      case console::Fault::Kind::kOutOfRange:
        return Failure(kIllegalFunctionCall);
      case console::Fault::Kind::kInputEnded:
        return Failure(kInputPastEnd);
      case console::Fault::Kind::kLineTooLong:
        return Failure(kBadFileName)
            .WithDetail("a typed name of more than " + std::to_string(console::kLongestKeyLine) +
                        " bytes, longer than any the system takes");
    }
    return Failure(kInternalError);
  } catch (const std::bad_alloc&) {
    return Failure(kOutOfMemory);
  } catch (const std::length_error&) {
    return Failure(kOutOfStringSpace);
  } catch (...) {
    return Failure(kInternalError);
  }
}

int EndRun(Reporter& reporter, int ok) {
  // Standard output carries data only: the screen of a run that failed or was cancelled is none.
  if (reporter.Failed() || ok != 0) console::WithoutScreenText();
  // Nothing to end when nothing was drawn.
  if (const std::optional<console::EndFailure> failure = console::EndProgram())
    reporter.Fail(seqfile::FileError(failure->err, seqfile::Op::kWrite, failure->name));
  const std::string text = reporter.Text();
  // Nowhere left to say it if this fails: the exit status tells the code.
  if (!text.empty()) (void)console::WriteAll(STDERR_FILENO, text.data(), text.size());
  return reporter.Status(ok);
}

int ErrorTrap(Reporter& reporter, Report report) {
  if (report == Report::kScreenAndLine && reporter.FirstFailure()) {
    console::Bell();
    console::WriteLine(ScreenMessage(*reporter.FirstFailure()));
  }
  return EndRun(reporter);
}

}  // namespace qorscreen
