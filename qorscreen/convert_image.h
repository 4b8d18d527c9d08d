// The conversion: the screen image read, the generated source written.
#pragma once

#include <string>

#include "options.h"

namespace qorscreen {

// A file that the conversion reads or writes, by its name; or standard input or output (a "-" on
// the command line), which the messages then call by that name.
struct FileName {
  std::string name;
  bool standardStream = false;
};

// Reads the first 25 lines of the image ImageFile and writes their source to OutputFile, which
// takes the place of an existing file only once all of it is written. Returns when it is done;
// a failure raises its numbered error, naming the file and, where there is one, the image's row,
// and leaves an existing OutputFile as it was.
void ConvertImage(const FileName& ImageFile, const FileName& OutputFile, const Options& options);

}  // namespace qorscreen
