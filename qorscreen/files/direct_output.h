// An output written directly, as it is: a device, a FIFO, standard output. What went out before
// a failure stays there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "descriptor.h"
#include "errors.h"
#include "source_text.h"

namespace seqfile {

class DirectOutput {
 public:
  // file: the output, open for writing; name: what the messages call it.
  DirectOutput(Descriptor file, std::string name);

  // Writes bytes, the next part of the text, at once. False once a write has failed; the
  // failure is Commit's.
  bool Put(std::string_view bytes);
  // Writes the text (what follows the bytes Put) and closes the output. The failure, naming it: the
  // write's, else the close's.
  std::optional<Failure> Commit(const SourceText& text) &&;
  // Gives up after a failed conversion: writes as much of the text as goes, and closes. What
  // fails here is not said: the failure that gave up is the one reported.
  void Abandon(const SourceText& text) &&;

 private:
  Descriptor file_;
  std::string name_;
  std::optional<Failure> putFailure_;
};

}  // namespace seqfile
