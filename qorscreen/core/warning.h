// A warning: the conversion goes on and its output is written, but the BASIC will not paint the
// drawing exactly as drawn at this place.
#pragma once

#include <string>

namespace qorscreen {

struct Warning {
  std::string file{};  // the image's name, as the messages write it
  int row = 0;       // image row, from 1
  int column = 0;    // 0: the row as a whole
  std::string text{};
  bool operator==(const Warning&) const = default;
};

}  // namespace qorscreen
