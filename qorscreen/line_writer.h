// Writes the generated source, or any text file, line by line, so that the file it replaces is
// never left half written.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "line_reader.h"

namespace seqfile {

// An output file. A regular file, or a name that does not exist yet, is written to a new
// temporary file beside it (beside the target when the name is a symbolic link), which takes its
// place only on Commit: until then, and when the writer goes away uncommitted after a failure,
// the file keeps its previous contents and the temporary file is removed, also when a signal ends
// the program (RemoveTemporaryOnSignal). Anything else (a device, a FIFO) is opened and written
// directly; uncommitted, it gets what was written before the failure. Every failure raises its
// numbered error, naming the file.
class LineWriter {
 public:
  // Where the lines go: the file name names, or standard output, written directly (name is then
  // what the messages call it).
  enum class Target { kFile, kStandardOutput };
  // Opens name for output. Refused with error 55 when it is the file image (a link or another
  // name of it), before anything is opened, so a file is never emptied while it is being read.
  LineWriter(const std::string& name, FileId image, Target target = Target::kFile);
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // The bytes unchanged, then CR LF.
  void WriteLine(std::string_view text);
  // Writes out what is buffered, closes the file and puts the temporary file in the output's
  // place. On a failure the temporary file is removed; either way the writer is done.
  void Commit();

 private:
  void Flush();
  void Abandon();

  std::string name_;
  int fd_ = -1;
  std::string temp_;    // the temporary file written in place of target_, or empty
  std::string target_;  // the path the temporary file replaces
  std::string buffer_;
};

// Removes the temporary file that is being written, if any; safe to call from a signal handler,
// for a signal that ends the program.
void RemoveTemporaryOnSignal();

}  // namespace seqfile
