// An existing output written over in place, where a new file would change what it is: when it has
// other hard links, belongs to another user, cannot be given its group, mode or attributes, sits
// in a folder that takes no new file or refuses the rename.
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

  // Takes the file's exclusive lock, waiting for any other writer's run to end (another run
  // writing the same file in place through another of its names), and with it held and every
  // signal held off: reserves the room for the whole text, writes it over the old bytes from the
  // start, cuts off what is left of a longer old text and closes the file, which lets the lock go.
  // A failure before the first byte is changed leaves the file as it was; one after it (the
  // write's, the cut's, the close's, a file-size limit) cannot give the old text back, and the
  // failure is marked written in part.
  std::optional<Failure> Commit(const SourceText& text) &&;

 private:
  Descriptor file_;
  std::string name_;
};

}  // namespace seqfile
