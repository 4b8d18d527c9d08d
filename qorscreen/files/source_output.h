// The output that the generated source goes to: opened before the conversion and written once
// after it, so that the file it replaces is never left half written. Its failures are values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "direct_output.h"
#include "errors.h"
#include "file_id.h"
#include "file_name.h"
#include "in_place_output.h"
#include "replacement.h"
#include "source_text.h"
#include "temporary_file.h"

namespace seqfile {

// A run either leaves the output as it was, byte for byte, or puts the complete new contents there
// with the file's owner, group, mode, extended attributes (ACLs among them) and links; it never
// leaves a cut-off file, nor a temporary file without saying so. The way the lines reach the
// output is chosen once, from what it is:
// - one of the process's descriptors (standard output as "-", or a name that stands for one, such
//   as /dev/stdout or /dev/fd/3, also through links) is written directly through it, from where it
//   stands (DirectOutput), as the shell's redirections mean;
// - a regular file, or a name that does not exist yet, is replaced (Replacement): beside the
//   target when the name is a symbolic link, so the link stays one;
// - where a new file would change what the output is, or cannot be made, it is written in place
//   (InPlaceOutput): when it has other hard links or belongs to someone else, when its folder
//   takes no new file, when the new file cannot take the old one's group, mode or attributes,
//   and, handed over at the commit, when the folder refuses the rename;
// - anything else (a device, a FIFO) is written directly (DirectOutput).
class SourceOutput {
 public:
  // Opens output for the source, writing nothing yet. Refused with error 55 when it is the file
  // image (a link or another name of it, or standard output that is the image), before anything is
  // opened, so a file is never emptied while it is being read. notice words what standard error
  // is told when a temporary file cannot be removed on the way out.
  SourceOutput(const FileName& output, FileId image, Notice notice);
  SourceOutput(const SourceOutput&) = delete;
  SourceOutput& operator=(const SourceOutput&) = delete;
  // Gives up as Abandon does, with no lines, when neither ran; a temporary file that cannot be
  // removed is then said at once with the notice.
  ~SourceOutput() = default;

  // Why the output could not be opened, naming it; nothing when it is open. Not open, Commit and
  // Abandon do nothing.
  const std::optional<Failure>& OpenFailure() const { return openFailure_; }

  // Writes every line followed by CR LF, and puts them in the output's place. The failures in the
  // order said: none when it is done; else the first decides the status, the output is as it was
  // (except one written directly, or in place past its first byte), and a temporary file that
  // could not be removed follows.
  std::vector<Failure> Commit(const std::vector<std::string>& lines);
  // Whether the source may go out as the conversion makes it, through Put, then Commit() or
  // Abandon(): every way but in place, which needs all of it before it changes a byte.
  bool Streams() const;
  // The next bytes of the source (whole lines, each ending in CR LF), gathered into pieces of
  // SourceText::kPiece bytes and written a piece at a time, where the way writes them: to the
  // temporary file, which only the rename makes the output, or directly. A piece or more put
  // while nothing is gathered is written as it lies, whole. Only while Streams().
  void Put(std::string_view bytes);
  // Commit and Abandon of the bytes Put, with what is still gathered.
  std::vector<Failure> Commit();
  std::vector<Failure> Abandon();

  // Commits two outputs as one job, as far as the file system allows: both texts are written to
  // their temporary files first, and only then both put in place, back to back, with every
  // signal held off between the two renames. A failure before the first output is in place leaves
  // both outputs as they were (except one written directly, or in place); one after it leaves the
  // first output new and the second as it was. The failures in the order said, as Commit says
  // them, the first output's first.
  static std::vector<Failure> CommitTogether(SourceOutput& first,
                                             const std::vector<std::string>& firstLines,
                                             SourceOutput& second,
                                             const std::vector<std::string>& secondLines);
  // Gives up after a failed conversion: an output written directly gets lines, those made before
  // the failure; any other is left as it was and its temporary file removed. The failure to remove
  // it, if any.
  std::vector<Failure> Abandon(const std::vector<std::string>& lines);

 private:
  // How the lines reach the output: nothing once committed or abandoned, or when not open.
  using Way = std::variant<std::monostate, DirectOutput, InPlaceOutput, Replacement>;

  std::vector<Failure> CommitText(const SourceText& text);
  std::vector<Failure> AbandonText(const SourceText& text);
  // Puts the text in the output's place, once Replacement::Write has put it in the temporary file
  // when written.
  std::vector<Failure> Finish(const SourceText& text, bool written);

  Way way_;
  std::optional<Failure> openFailure_;
  std::string gathered_;  // Put's bytes not yet written
};

}  // namespace seqfile
