// QORSCREEN, the screen generator: start-up and command line, the file-name prompts, the
// conversion of a screen image into BASIC source, the error texts and the one error trap.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "codes.h"

namespace qorscreen {

// Module variables.
extern std::array<std::string, 3> ArgWords;  // elements 1 and 2 are used
extern int ArgCount;
extern int MaxArgs;
extern std::string ImageFile;
extern std::string OutputFile;
extern std::array<std::string, kLastErrorCode + 1> ErrorText;  // by error code 0-76

// The command tail: the arguments joined by single blanks, leading blanks skipped, ended before
// the first carriage return. Names keep their case.
std::string CommandTail(int argc, char** argv);

// Splits the command tail into words separated by runs of blanks, appending word k
// to words[k] for k up to max; returns at once when a word beyond max begins.
void SplitArgs(int& count, std::array<std::string, 3>& words, const int& max,
               std::string_view tail);

void FillErrorText();
// Bell, the error's text at the cursor with a line end, and the end of the program with the
// error's code as exit status.
[[noreturn]] void ErrorTrap(ErrorCode code);

// The generated statements for one screen row.
std::string BuildLocateLine(int row);
// trimmed: the image line without trailing blanks, not empty.
std::string BuildPrintLine(std::string_view trimmed);

// Reads ImageFile, writes OutputFile, and ends the program.
[[noreturn]] void ConvertImage();

// The prompt of one file name: row 3 for the image name, row 5 for the output name.
std::string PromptImageName();
std::string PromptOutputName();

// The whole start-up sequence, from the error table to the end of the conversion.
[[noreturn]] void StartUp(int argc, char** argv);

}  // namespace qorscreen
