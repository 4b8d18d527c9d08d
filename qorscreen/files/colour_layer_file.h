// A drawing's colour layer read from its file, whole: a layer is a few kilobytes of text.
#pragma once

#include <optional>
#include <string>

#include "errors.h"
#include "file_id.h"
#include "file_name.h"

namespace seqfile {

// The most a layer file may hold: 25 grid lines and a legend of every key, many times over.
inline constexpr std::size_t kLargestColourLayer = 64 * 1024;

struct ColourLayerFile {
  std::string text;
  std::optional<Failure> failure;  // why it could not be read, naming it
  FileId id;                       // which file it is, so that the output is never the layer
};

// Reads the file that file names, or standard input; a directory is refused, and a file larger
// than kLargestColourLayer is error 14.
ColourLayerFile ReadColourLayerFile(const FileName& file);

// Whether output names the file id (through any name or link, or as standard output): a
// conversion that wrote it would lose the layer. A name that reaches no file is not it.
bool NamesFile(const FileName& output, FileId id);

}  // namespace seqfile
