// The command line: the options, read with getopt_long, and the names that follow them.
#pragma once

#include <string>
#include <vector>

namespace qorscreen {

// The greatest BASIC line number, and what --number takes when given no value.
inline constexpr int kLastLineNumber = 65529;
inline constexpr int kDefaultFirstLine = 10;
inline constexpr int kDefaultLineStep = 10;

enum class Request { kConvert, kHelp, kVersion, kUsageError };

struct CommandLine {
  Request request = Request::kConvert;
  std::vector<std::string> names;  // the arguments that are not options, in order
  std::string problem;             // kUsageError: what is wrong, for "qorscreen: " to precede
};

// Reads the options into LineNumbers, FirstLineNumber, LineNumberStep and Utf8Image, and returns
// what the command line asks for. Options may stand anywhere before "--"; a lone "-" is a name.
CommandLine ReadCommandLine(int argc, char** argv);

// What --help prints; no line is wider than 79 columns.
extern const char kHelpText[];

}  // namespace qorscreen
