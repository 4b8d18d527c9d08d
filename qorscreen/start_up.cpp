#include "start_up.h"

#include <cstddef>
#include <new>
#include <optional>
#include <stdexcept>

#include "codes.h"
#include "console.h"
#include "convert_image.h"
#include "error_trap.h"
#include "line_writer.h"
#include "prompts.h"

namespace qorscreen {

namespace {

// The steps up to the end of the conversion; the status they end with.
int Run(const std::vector<std::string>& args, const Options& options) {
  std::array<std::string, 3> ArgWords;  // elements 1 and 2 are used
  int ArgCount = 0;
  const int MaxArgs = 2;
  SplitArgs(ArgCount, ArgWords, MaxArgs, args);
  console::SetColors(3, 0);
  console::ClearScreen();
  const std::optional<std::string> ImageFile =
      ArgWords[1].empty() ? PromptImageName() : ArgWords[1];
  if (!ImageFile) return 0;  // Esc: nothing opened
  const std::optional<std::string> OutputFile =
      ArgWords[2].empty() ? PromptOutputName() : ArgWords[2];
  if (!OutputFile) return 0;
  ConvertImage(*ImageFile, *OutputFile, options);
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
  int status;
  try {
    status = Run(args, options);
  } catch (const BasicError& e) {
    status = ErrorTrap(e);
  } catch (const std::bad_alloc&) {
    status = ErrorTrap(BasicError(kOutOfMemory));
  } catch (const std::length_error&) {
    status = ErrorTrap(BasicError(kOutOfStringSpace));
  } catch (const std::exception&) {
    status = ErrorTrap(BasicError(kInternalError));
  }
  console::EndProgram();
  return status;
}

}  // namespace qorscreen
