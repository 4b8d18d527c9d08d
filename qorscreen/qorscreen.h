// QORSCREEN, the screen generator: start-up and command line, the file-name prompts, the
// conversion of a screen image into BASIC source, the error texts and the one error trap.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "codes.h"

namespace qorscreen {

// Module variables.
extern std::array<std::string, 3> ArgWords;  // elements 1 and 2 are used
extern int ArgCount;
extern int MaxArgs;
extern std::string ImageFile;
extern std::string OutputFile;
extern std::array<std::string, kLastErrorCode + 1> ErrorText;  // by error code 0-76

// The options (flags: -1 true, 0 false). With LineNumbers, every output line begins with its
// number and a blank, FirstLineNumber for the first and LineNumberStep more for each next one.
// With Utf8Image, the image is UTF-8 text, written as code page 437 bytes.
extern int LineNumbers;
extern int FirstLineNumber;
extern int LineNumberStep;
extern int Utf8Image;

// Takes the argument words in order, each one a name as the shell gave it, blanks and all:
// appends word k to words[k] for k up to max and sets count to the number taken. An empty word
// stays an empty name.
void SplitArgs(int& count, std::array<std::string, 3>& words, const int& max,
               const std::vector<std::string>& args);

void FillErrorText();
// Bell, the error's text at the cursor with a line end, the diagnostic line on standard error
// (unless that is the terminal the screen is drawn on), and the end of the program with the
// error's code as exit status. Runs once: a failure while closing the files on the way out does
// not replace the error being reported.
[[noreturn]] void ErrorTrap(ErrorCode code);
// "qorscreen: NAME: Message": the file the failure concerns, with the row and column where there
// is one, and the error's text.
std::string DiagnosticLine(ErrorCode code);

// The generated statements for one screen row.
std::string BuildLocateLine(int row);
// trimmed: the image line without trailing blanks, not empty.
std::string BuildPrintLine(std::string_view trimmed);

// Reads ImageFile, writes OutputFile, and ends the program.
[[noreturn]] void ConvertImage();

// The prompt of one file name: row 3 for the image name, row 5 for the output name.
std::string PromptImageName();
std::string PromptOutputName();

// The whole start-up sequence, from the error table to the end of the conversion; args are the
// command line's names, the options already read.
[[noreturn]] void StartUp(const std::vector<std::string>& args);

}  // namespace qorscreen
