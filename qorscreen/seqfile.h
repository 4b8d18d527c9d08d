// Sequential text files under file numbers 1 to 255: open for input or output, read a line, write
// a line, end of data, and closing them all when the program ends. Every failure is a numbered
// error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "codes.h"

namespace seqfile {

inline constexpr int kMaxFiles = 255;

// The lowest file number that no open file holds.
int FreeFile();
// Opens an existing file for reading from its first byte.
void OpenInput(const std::string& name, int number);
// Opens a file for output. Refused with error 55 when it is the same file as one open for input,
// before anything is opened, so a file is never truncated while it is being read.
// A regular file, or a name that does not exist yet, is written to a new temporary file beside it
// (beside the target when the name is a symbolic link), which replaces it only when the program
// ends without an error: until then, and after any failure, the file keeps its previous contents.
// Anything else (a device, a FIFO) is opened and written directly.
void OpenOutput(const std::string& name, int number);
// True when no byte is left: at the physical end, or at the first byte 0x1A. Consumes nothing.
bool EndOfData(int number);
// The next line: CR LF, CR or LF ends it (CR LF counts once); NUL bytes are dropped.
std::string ReadLine(int number);
// The bytes unchanged, then CR LF.
void WriteLine(int number, std::string_view text);
// Closes every open file, writing out what is buffered and putting each temporary file in the
// place of its output. Every file is closed even when one fails; the first failure is then
// raised, and a temporary file whose output could not be completed is removed.
void CloseAll();
// The program is ending after an error: the temporary files are removed unwritten, so their
// outputs keep their previous contents. Outputs written directly are left to CloseAll.
void AbandonOutputs();

// Removes the temporary file that is being written, if any; safe to call from a signal handler,
// for a signal that ends the program.
void RemoveTemporaryOnSignal();

// The name of the file whose operation raised the last numbered error here.
const std::string& FailedName();

// The numbered error for a failed file-service call (errno), opening for input or output. Used
// inside this layer; declared here as the test seam of that mapping, which its tests check case
// by case.
enum class Op { kOpenInput, kOpenOutput, kRead, kWrite };
ErrorCode ErrorFor(int err, Op op, const std::string& name);

}  // namespace seqfile
