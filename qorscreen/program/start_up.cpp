#include "start_up.h"

#include <cstddef>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>

#include "codes.h"
#include "errors.h"
#include "console.h"
#include "fault.h"
#include "convert_image.h"
#include "error_trap.h"
#include "temporary_file.h"
#include "prompts.h"

namespace qorscreen {

Failure AsFailure(const std::exception_ptr& thrown) {
  try {
    std::rethrow_exception(thrown);
  } catch (const Failure& e) {
    return e;
  } catch (const console::Fault& e) {
    return Failure(e.kind() == console::Fault::Kind::kOutOfRange ? kIllegalFunctionCall
                                                                    : kInputPastEnd);
  } catch (const std::bad_alloc&) {
    return Failure(kOutOfMemory);
  } catch (const std::length_error&) {
    return Failure(kOutOfStringSpace);
  } catch (...) {
    return Failure(kInternalError);
  }
}

FileName Operand(const std::string& word) {
  return {.name = word, .standardStream = word == "-"};
}

namespace {

// The full-screen run, with a prompt for each missing name; the status it ends with.
int Prompted(const std::array<std::string, 3>& ArgWords, const Options& options,
             std::vector<Warning>& warnings) {
  console::SetColors(3, 0);
  console::ClearScreen();
  FileName ImageFile = Operand(ArgWords[1]), OutputFile = Operand(ArgWords[2]);
  if (ImageFile.name.empty()) {
    const std::optional<std::string> name = PromptImageName();
    if (!name) return kCancelled;  // Esc: nothing opened
    ImageFile = {.name = *name};
  }
  if (OutputFile.name.empty()) {
    const std::optional<std::string> name = PromptOutputName();
    if (!name) return kCancelled;
    OutputFile = {.name = *name};
  }
  ConvertImage(ImageFile, OutputFile, options, warnings);
  return 0;
}

}  // namespace

void SplitArgs(int& count, std::array<std::string, 3>& words, const int& max,
               const std::vector<std::string>& args) {
  count = 0;
  for (const std::string& word : args) {
    if (count == max) return;
    ++count;
    words[static_cast<std::size_t>(count)] += word;
  }
}

int StartUp(const std::vector<std::string>& args, const Options& options) {
  // A signal that ends the program leaves no temporary output behind.
  console::SetSignalCleanup(seqfile::RemoveTemporaryOnSignal);
  std::array<std::string, 3> ArgWords;  // elements 1 and 2 are used
  int ArgCount = 0;
  const int MaxArgs = 2;
  SplitArgs(ArgCount, ArgWords, MaxArgs, args);

  // Both names given: a quiet job, as from a script or a Makefile, that leaves the terminal as it
  // is and says only what went wrong.
  std::vector<Warning> warnings;
  if (!ArgWords[1].empty() && !ArgWords[2].empty()) {
    try {
      ConvertImage(Operand(ArgWords[1]), Operand(ArgWords[2]), options, warnings);
    } catch (...) {
      return ErrorTrap(AsFailure(std::current_exception()), Report::kLineOnly, warnings);
    }
    SayWarnings(warnings);
    return 0;
  }
  // A prompt will run: the screen is drawn where standard input and output leave room for it, and
  // standard output never gets the screen's text.
  console::Begin({.inputIsData = ArgWords[1] == "-",
                  .outputIsData = ArgWords[2] == "-",
                  .screenTextAtEnd = false});
  int status;
  try {
    status = Prompted(ArgWords, options, warnings);
  } catch (...) {
    return ErrorTrap(AsFailure(std::current_exception()), Report::kScreenAndLine, warnings);
  }
  if (std::optional<Failure> ending = EndConsole())
    return ErrorTrap(*ending, Report::kLineOnly, warnings);
  SayWarnings(warnings);
  return status;
}

}  // namespace qorscreen
