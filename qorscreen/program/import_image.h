// The imports: a screen held as BASIC source, a screen dump or ANSI art, read back into a drawing
// and its colour layer, or taken as the image of a conversion or a preview.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "file_name.h"
#include "image_reader.h"
#include "options.h"
#include "reporter.h"

namespace qorscreen {

using seqfile::FileName;

// The colour layer's name when none is given: the drawing's name with its extension, if any,
// replaced by ".col" (form.txt gives form.col, form gives form.col).
// Why a colour layer cannot go with a screen read back, which has its own colours.
Failure ColoursOfAScreenReadBack(const FileName& image);

std::string DefaultLayerName(const std::string& drawing);

// The kind of screen that image holds when it is to be imported rather than read as a drawing:
// the one that options.imageKind names, or, for kFound, the one its content makes certain (looked
// at only in a regular file, never in standard input). None for a drawing.
// The kind --from names, when it names one other than a drawing.
std::optional<ImageKind> KindSaid(const Options& options);

// image is name opened, not yet read.
std::optional<ImageKind> ImportKind(const FileName& name, seqfile::ImageInput& image,
                                    const Options& options);

// Reads source as the kind that options.imageKind names (or its content makes certain) and writes
// the drawing (its rows as lines ended by CR LF, UTF-8 with options.utf8Image) and, where any cell
// is in other than the default colours, the colour layer to layer (DefaultLayerName of the
// drawing when empty). Each output takes the place of an existing file only once all of it is
// written, and the two as one job (SourceOutput::CommitTogether): both written to their
// temporary files, then both renamed back to back, so a failure or a signal before the drawing's
// rename leaves both old files. Everything said goes to reporter.
void ImportImage(const FileName& source, const FileName& drawing, const std::string& layer,
                 const Options& options, Reporter& reporter);

// The conversion of an imported screen: the drawing and its layer, made in memory, converted and
// written to OutputFile as ConvertImage does.
void ConvertImported(const FileName& ImageFile, const FileName& OutputFile, ImageKind kind,
                     const Options& options, Reporter& reporter);

// The imported screen as the image that a preview paints; its warnings said to reporter.
seqfile::ImageRead ReadImported(const FileName& ImageFile, ImageKind kind, Reporter& reporter);

// The run of --import: both names in names; the exit status.
int ImportRun(const std::vector<std::string>& names, const Options& options,
              const std::string& layer);

}  // namespace qorscreen
