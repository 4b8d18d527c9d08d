/*
 * Turns a grid of colour pairs into text by giving each new pair the next free key when the scan,
 * row by row, first meets it. The list of pairs named so far serves to look up a cell's key and,
 * after the grid, to write the legend, so the two agree.
 */
#include "layer_writer.h"

#include <string_view>

namespace qorscreen {

namespace {

// Printable ASCII but the blank and '#', which the legend's comments begin with; letters first.
// Without 'l', so that no grid line can read "legend".
constexpr std::string_view kKeys =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijkmnopqrstuvwxyz"
    "!\"$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

std::string Entry(std::string_view key, Colours colours) {
  return std::string(key) + ' ' + std::to_string(colours.foreground) + ' ' +
         std::to_string(colours.background);
}

}  // namespace

std::size_t LayerKeys() {
  return kKeys.size();
}

std::optional<std::vector<std::string>> LayerLines(const ColourLayer& layer,
                                                   const std::vector<int>& widths) {
  std::vector<Colours> named;  // named[i] has key kKeys[i]
  std::vector<std::string> lines;
  std::size_t lastRow = 0;
  for (std::size_t r = 0; r < layer.cells.size(); ++r) {
    std::string grid;
    for (const Colours& colours : layer.cells[r]) {
      if (colours == layer.fallback) {
        grid += ' ';
        continue;
      }
      std::size_t key = 0;
      while (key < named.size() && !(named[key] == colours)) ++key;
      if (key == named.size()) {
        if (key == kKeys.size()) return std::nullopt;
        named.push_back(colours);
      }
      grid += kKeys[key];
    }
    // In a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line
    // is erased.
    grid.erase(grid.find_last_not_of(' ') + 1);
    if (!grid.empty() && r < widths.size() && grid.size() < static_cast<std::size_t>(widths[r]))
      grid.resize(static_cast<std::size_t>(widths[r]), ' ');
    if (!grid.empty()) lastRow = r + 1;
    lines.push_back(std::move(grid));
  }
  // Only the empty lines at the bottom go; one between two rows with keys stays, since a line's
  // place is its row.
  lines.resize(lastRow);
  lines.emplace_back("legend");
  lines.emplace_back("# key  foreground background");
  for (std::size_t key = 0; key < named.size(); ++key)
    lines.push_back(Entry(kKeys.substr(key, 1), named[key]));
  lines.push_back(Entry("default", layer.fallback));
  return lines;
}

}  // namespace qorscreen
