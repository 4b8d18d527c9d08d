// An existing output written over in place, where a new file would change what it is: when it has
// other hard links, belongs to another user, cannot be given its group or mode, sits in a folder
// that takes no new file or refuses the rename.
#pragma once

#include <optional>
#include <string>

#include "descriptor.h"
#include "errors.h"
#include "source_text.h"

namespace seqfile {

class InPlaceOutput {
 public:
  // file: the existing output, open for writing and not yet touched; name: what the messages call
  // it. Given up (destroyed uncommitted), the output is left as it was.
  InPlaceOutput(Descriptor file, std::string name);

  // Reserves the room for the whole text, writes it over the old bytes from the start, cuts the
  // file to its length and closes it, with every signal held off meanwhile. A failure before the
  // first byte is written leaves the file as it was; one after it cannot give the old text back,
  // and its detail says that the file is written only in part.
  std::optional<Failure> Commit(const SourceText& text) &&;

 private:
  Descriptor file_;
  std::string name_;
};

}  // namespace seqfile
