// Writes the generated source, or any text file, line by line, so that the file it replaces is
// never left half written.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "codes.h"
#include "errors.h"
#include "line_reader.h"

namespace seqfile {

// An output file. A run either leaves the file as it was, byte for byte, or puts the complete new
// contents there with the file's mode, owner and links; it never leaves a cut-off file, nor a
// temporary file without saying so.
//
// A regular file, or a name that does not exist yet, gets its new contents in a new temporary
// file beside it (beside the target when the name is a symbolic link), made with the old file's
// owner and mode, which takes its place by a rename on Commit. Where a rename would change what
// the file is, or cannot be done, the file is written in place instead, once all of the lines are
// there: when it has other hard links or belongs to someone else, when its folder takes no new
// file, or when the folder refuses the rename. Writing in place reserves the room first, writes
// over the old bytes from the start and then cuts the file to the new length, with the signals
// that would end the program held off meanwhile: a failure before the first byte is written
// leaves the file as it was.
//
// Anything else (a device, a FIFO, standard output) is opened and written directly, as the lines
// come; uncommitted, it gets what was written before the failure. Every failure raises its
// numbered error, naming the file. A temporary file is removed when the writer goes away
// uncommitted, and when a signal ends the program (RemoveTemporaryOnSignal).
class LineWriter {
 public:
  // Where the lines go: the file name names, or standard output, written directly (name is then
  // what the messages call it).
  enum class Target { kFile, kStandardOutput };
  // Opens name for output. Refused with error 55 when it is the file image (a link or another
  // name of it), before anything is opened, so a file is never emptied while it is being read.
  // notice words what is said on standard error when a temporary file cannot be removed: given
  // the file's path, the whole line (nullptr: nothing is said).
  using Notice = std::string (*)(const std::string& path);
  LineWriter(const std::string& name, FileId image, Target target = Target::kFile,
             Notice notice = nullptr);
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // The bytes unchanged, then CR LF.
  void WriteLine(std::string_view text);
  // Puts all the lines in the file's place, as the class says, and closes it. On a failure the
  // file is as it was (except a direct one) and the temporary file is removed; either way the
  // writer is done. A temporary file that cannot be removed is a further failure the raised one
  // carries (Failure::Also).
  void Commit();
  // Gives up without putting anything in place: a direct file gets what is buffered, a temporary
  // file is removed. Returns the failure to remove it, the one thing that can fail here.
  std::optional<Failure> Abandon();

 private:
  // How the lines reach the file.
  enum class Way { kDirect, kReplace, kInPlace };

  void OpenFile(FileId image);
  // Switches from a replacement to writing in place; the temporary file is removed.
  void GiveUpTemporary();
  void Flush();
  void Replace();
  void WriteInPlace();
  std::optional<Failure> RemoveTemporary();

  std::string name_;
  Way way_ = Way::kDirect;
  int fd_ = -1;      // kDirect: the output; otherwise the existing output, opened for writing
  int dirFd_ = -1;      // the folder of the file replaced or written in place
  std::string target_;  // that file's path (the end of a symbolic link's chain)
  std::string leaf_;    // its name in the folder
  int tempFd_ = -1;
  std::string tempLeaf_;  // the temporary file's name in the folder, or empty
  bool exists_ = false;
  struct stat old_ {};  // the existing output, when it exists
  std::string buffer_;
  Notice notice_ = nullptr;
};

// Removes the temporary file that is being written, if any, and says so on standard error when
// that fails; safe to call from a signal handler, for a signal that ends the program.
void RemoveTemporaryOnSignal();

}  // namespace seqfile
