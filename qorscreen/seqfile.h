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
// Creates the file, or replaces an existing file's contents. Refused with error 55 when it is the
// same file as one open for input, so a file is never truncated while it is being read.
void OpenOutput(const std::string& name, int number);
// True when no byte is left: at the physical end, or at the first byte 0x1A. Consumes nothing.
bool EndOfData(int number);
// The next line: a CR, or CR LF, ends it; a LF not right after a line-ending CR stays in the
// text, and so does a CR right after such a LF; NUL bytes are dropped.
std::string ReadLine(int number);
// The bytes unchanged, then CR LF.
void WriteLine(int number, std::string_view text);
// Closes every open file, writing out what is buffered. Every file is closed even when one
// fails; the first failure is then raised.
void CloseAll();

// The numbered error for a failed file-service call (errno), opening for input or output.
enum class Op { kOpenInput, kOpenOutput, kRead, kWrite };
ErrorCode ErrorFor(int err, Op op, const std::string& name);

}  // namespace seqfile
