/*
 * Reads the named colour layer, then parses it; either step can fail through the reporter, and the
 * colours and file id are filled in only when both succeed.
 */
#include "colour_layer_input.h"

#include "colour_layer_file.h"

namespace qorscreen {

ColourLayerInput ReadColourLayer(const Options& options, Reporter& reporter) {
  ColourLayerInput input;
  if (options.colourLayer.empty()) return input;
  const seqfile::FileName file{.name = std::string(options.colourLayer),
                               .standardStream = options.colourLayer == "-"};
  seqfile::ColourLayerFile read = seqfile::ReadColourLayerFile(file);
  if (read.failure) {
    reporter.Fail(*read.failure);
    return input;
  }
  ColourLayerRead parsed = ParseColourLayer(read.text, file.name);
  if (!parsed.faults.empty()) {
    // Three faults make one Fail and then two Error calls, in the parser's order.
    reporter.Fail(parsed.faults.front());
    for (std::size_t i = 1; i < parsed.faults.size(); ++i) reporter.Error(parsed.faults[i]);
    return input;
  }
  input.colours = std::move(parsed.colours);
  input.id = read.id;
  return input;
}

}  // namespace qorscreen
