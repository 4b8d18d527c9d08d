// The conversion: the screen image read, the generated source written.
#pragma once

#include <string>
#include <vector>

#include "file_name.h"
#include "image.h"
#include "options.h"
#include "warning.h"

namespace qorscreen {

using seqfile::FileName;

// Reads the first 25 lines of the image ImageFile and writes their source to OutputFile, which
// takes the place of an existing file only once all of it is written. Returns when it is done;
// a failure raises its numbered error, naming the file and, where there is one, the image's row,
// and leaves an existing OutputFile as it was. Either way, warnings gets every place where the
// BASIC would not paint the drawing as drawn.
void ConvertImage(const FileName& ImageFile, const FileName& OutputFile, const Options& options,
                  std::vector<Warning>& warnings);

// What the image holds that the conversion leaves out, as its reading found it (looked for only in
// a regular file, and in at most 64 KiB past the rows): text after a Ctrl-Z byte within the 25
// rows, or a non-blank row after the 25th (said once, at the first). lastRowEnd is the column
// after the last row read.
void LookPastTheRows(const Image& image, int lastRowEnd, std::vector<Warning>& warnings);

}  // namespace qorscreen
