// The command line: the options, read with getopt_long, and the names that follow them.
#pragma once

#include <string>
#include <vector>

namespace qorscreen {

// The greatest BASIC line number, and what --number takes when given no value.
inline constexpr int kLastLineNumber = 65529;
inline constexpr int kDefaultFirstLine = 10;
inline constexpr int kDefaultLineStep = 10;

// How the source is written. With lineNumbers, every output line begins with its number and a
// blank: firstLineNumber for the first, lineNumberStep more for each next one. With utf8Image,
// the image is UTF-8 text, written as code page 437 bytes.
struct Options {
  bool lineNumbers = false;
  int firstLineNumber = kDefaultFirstLine;
  int lineNumberStep = kDefaultLineStep;
  bool utf8Image = false;
  bool operator==(const Options&) const = default;
};

// kPreview: the image painted on the terminal as its source would paint it, no file written.
enum class Request { kConvert, kPreview, kHelp, kVersion, kUsageError };

// What the command line asks for.
struct CommandLine {
  Request request = Request::kConvert;
  Options options;
  std::vector<std::string> names;  // the arguments that are not options, in order
  std::string problem;             // kUsageError: what is wrong, for "qorscreen: " to precede
};

// Reads the command line. Options may stand anywhere before "--"; a lone "-" is a name.
CommandLine ReadCommandLine(int argc, char** argv);

// What --help prints; no line is wider than 79 columns.
extern const char kHelpText[];

}  // namespace qorscreen
