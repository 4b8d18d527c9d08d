// A file read whole, as an import takes it: bytes, not lines.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "errors.h"
#include "file_id.h"
#include "file_name.h"

namespace qorscreen {

// The most an import reads; a larger file is error 14.
inline constexpr std::size_t kLargestImport = 16 << 20;

struct WholeFile {
  bool opened = false;             // false: failure says why it could not be opened
  std::optional<Failure> failure;  // why it could not be read whole, naming it
  std::string bytes;
  seqfile::FileId id;  // which file it is, so that no output of the run is the file itself
};

// Reads the file that file names, or standard input, to its end.
WholeFile ReadWholeFile(const seqfile::FileName& file);

}  // namespace qorscreen
