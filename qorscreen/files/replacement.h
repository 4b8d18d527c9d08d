// An output replaced: the new text goes to a temporary file beside it, which was given all that
// the old file is besides its text (group, mode, extended attributes), and takes the output's
// place by a rename once all of it is written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "descriptor.h"
#include "errors.h"
#include "in_place_output.h"
#include "source_text.h"
#include "temporary_file.h"

namespace seqfile {

class Replacement {
 public:
  // temp: the new file, beside the output, which is leaf in temp's folder; old: the existing
  // output, open for writing (for a folder that refuses the rename), or none for a new output;
  // name: what the messages call the output.
  Replacement(TemporaryFile temp, std::string leaf, Descriptor old, std::string name);

  // What a commit came to: the failures (none when the new file has taken the output's place;
  // else the first is the one that stopped it and a temporary file that could not be removed
  // follows), or the output handed over to be written in place, the temporary file removed, where
  // the folder refused the rename (a sticky one).
  struct Committed {
    std::vector<Failure> failures{};
    std::optional<InPlaceOutput> handedOver{};
  };

  // Writes the text to the temporary file and renames it over the output, with every signal held
  // off from the first byte to the rename. On a failure the output is as it was and the temporary
  // file is removed.
  Committed Commit(const SourceText& text) &&;
  // The two halves of a commit, for outputs put in place together: Write puts the text in the
  // temporary file (the output as it was; on a failure the temporary file is removed, and the
  // failures are said as Commit says them), TakePlace renames it over the output, the caller
  // holding every signal off. After a failed Write, TakePlace does nothing.
  std::vector<Failure> Write(const SourceText& text);
  Committed TakePlace() &&;
  // Removes the temporary file: the output keeps its previous contents. The failure to remove it.
  std::optional<Failure> Abandon() &&;

 private:
  TemporaryFile temp_;
  std::string leaf_;
  Descriptor old_;
  std::string name_;
  bool failed_ = false;
};

}  // namespace seqfile
