// The command line: the options, read with getopt_long, and the names that follow them.
#pragma once

#include <string>
#include <vector>

#include "options.h"

namespace qorscreen {

// kPreview: the image painted on the terminal as its source would paint it, no file written.
// kImport: a screen held in another form read back into a drawing.
enum class Request { kConvert, kPreview, kImport, kHelp, kVersion, kUsageError };

// What the command line asks for.
struct CommandLine {
  Request request = Request::kConvert;
  Options options;
  std::vector<std::string> names;  // the arguments that are not options, in order
  std::string problem;             // kUsageError: what is wrong, for "qorscreen: " to precede
  std::string colours;             // --colours=FILE: the colour layer's name
};

// Reads the command line. Options may stand anywhere before "--"; a lone "-" is a name.
CommandLine ReadCommandLine(int argc, char** argv);

// What --help prints; no line is wider than 79 columns.
extern const char kHelpText[];

}  // namespace qorscreen
