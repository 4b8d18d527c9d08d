// The conversion step: the screen image read, converted and the source written.
#pragma once

#include "file_name.h"
#include "options.h"
#include "reporter.h"

namespace qorscreen {

using seqfile::FileName;

// Reads the first 25 lines of the image ImageFile, converts them and writes their source to
// OutputFile, which takes the place of an existing file only once all of it is written. Every
// warning and failure goes to reporter, each naming its file and, where it has one, its place;
// after a failure an existing OutputFile is as it was (one written directly gets the lines made
// before the failure). Raises nothing.
void ConvertImage(const FileName& ImageFile, const FileName& OutputFile, const Options& options,
                  Reporter& reporter);

}  // namespace qorscreen
