// An output replaced: the new text goes to a temporary file beside it, which was given all that
// the old file is besides its text (group, mode, extended attributes), and takes the output's
// place by a rename once all of it is written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "descriptor.h"
#include "errors.h"
#include "held_for_writing.h"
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
  // After Put: the whole text, in the temporary file, which the in-place writing reads.
  struct Committed {
    std::vector<Failure> failures{};
    std::optional<InPlaceOutput> handedOver{};
    Descriptor whole{};
    std::size_t wholeSize = 0;
  };

  // Writes bytes, the next part of the text, to the temporary file at once, with only the
  // file-size limit's signal held: a signal that ends the program meanwhile takes the file with
  // it (one without a name goes with its descriptor; a named one is removed on the signal). False
  // once a write has failed; the failure is Commit's.
  bool Put(std::string_view bytes);

  // Writes the text (what follows the bytes Put) to the temporary file and renames it over the
  // output, with every signal held off from the first byte to the rename. On a failure the output
  // is as it was and the temporary file is removed.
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
  // Commit's halves, under a hold the caller keeps: the text written after the bytes Put (false,
  // the failure in putFailure_, when it could not be), and the rename.
  bool WriteHeld(const SourceText& text, HeldForWriting& held);
  Committed TakePlaceHeld(HeldForWriting& held, std::size_t textSize);
  // The failures of a commit stopped by putFailure_, the temporary file removed.
  std::vector<Failure> Stopped();

  TemporaryFile temp_;
  std::string leaf_;
  Descriptor old_;
  std::string name_;
  std::size_t put_ = 0;      // the bytes Put wrote
  std::size_t written_ = 0;  // and Write
  std::optional<Failure> putFailure_;
  bool failed_ = false;  // a Write failed, the temporary file removed
};

}  // namespace seqfile
