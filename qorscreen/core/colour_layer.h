// The colours of a drawing's cells, as its colour layer gives them.
#pragma once

#include <array>

namespace qorscreen {

// A cell's colours as COLOR takes them: foreground 0-31 (16-31 blinking), background 0-15.
struct Colours {
  int foreground = 7;
  int background = 0;
  bool operator==(const Colours&) const = default;
};

// Every cell of the 80x25 screen, cells[row - 1][column - 1]; the cells the layer leaves out hold
// its default colours, which are also kept as fallback.
struct ColourLayer {
  std::array<std::array<Colours, 80>, 25> cells{};
  Colours fallback{};
  bool operator==(const ColourLayer&) const = default;
};

}  // namespace qorscreen
