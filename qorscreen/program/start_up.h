// The generator's start-up: the names from the command line or the prompts, then the conversion,
// and every way out of it through the console's end.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "command_line.h"
#include "convert_image.h"

namespace qorscreen {

// Takes the argument words in order, each one a name as the shell gave it, blanks and all:
// appends word k to words[k] for k up to max and sets count to the number taken. An empty word
// stays an empty name.
void SplitArgs(int& count, std::array<std::string, 3>& words, const int& max,
               const std::vector<std::string>& args);

// The exit status of a prompt that Esc ended: nothing was done.
inline constexpr int kCancelled = 1;

// A name from the command line: "-" is standard input or output.
FileName Operand(const std::string& word);

// Takes the image's name from the first of args or from its prompt and the output's from the
// second or from its prompt (the screen cleared in cyan on black first), and converts the image.
// A failed run goes through the error trap. Ends the console and returns the exit status: 0 when
// the conversion is done, kCancelled when Esc ended a prompt, else the error's code.
int StartUp(const std::vector<std::string>& args, const Options& options);

}  // namespace qorscreen
