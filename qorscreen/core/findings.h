// Where the conversion says what it finds, as it finds it: each warning, and each error that is
// not the conversion's own failure (which it returns). Whoever listens decides what to keep.
#pragma once

#include <string_view>

#include "errors.h"
#include "utf8_text.h"
#include "warning.h"

namespace qorscreen {

class Findings {
 public:
  virtual ~Findings() = default;
  // A place where the BASIC will not paint the drawing as drawn.
  virtual void Warn(const Warning& warning) = 0;
  // The same warning at `count` places of a row one after the other, from first.column on (a
  // run of one byte that says the same at each): Warn for each, unless a listener can take the
  // run whole.
  virtual void WarnRun(const Warning& first, int count) {
    Warning each = first;
    for (int k = 0; k < count; ++k, ++each.column) Warn(each);
  }
  // A character that --utf8 cannot convert, after the first (which is the failure), in the file
  // at the row.
  virtual void Fault(const CharacterFault& fault, std::string_view file, int row) = 0;
  // Another error found after the failure: a row too long to read after a character fault.
  virtual void Error(const Failure& error) = 0;
};

}  // namespace qorscreen
