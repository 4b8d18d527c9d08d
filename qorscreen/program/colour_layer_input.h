// The colour layer that the command line names, read and held to its format before the drawing
// is converted.
#pragma once

#include <optional>

#include "colour_layer_text.h"
#include "file_id.h"
#include "options.h"
#include "reporter.h"

namespace qorscreen {

struct ColourLayerInput {
  // Made empty without clearing the room for the layer's 2,000 cells first, as the implicit
  // constructor does (GCC): a run without a layer pays nothing for it.
  ColourLayerInput() {}
  // Nothing when no layer is named, or when it failed: the reporter has its failure, then
  // (for faults of its text) every further fault.
  std::optional<DrawnColours> colours;
  seqfile::FileId id;
};

ColourLayerInput ReadColourLayer(const Options& options, Reporter& reporter);

}  // namespace qorscreen
