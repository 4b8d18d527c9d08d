// A new file beside the output, made to take its place by a rename: removed unless it took it,
// also when a signal ends the program.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "descriptor.h"
#include "errors.h"

namespace seqfile {

// The program's wording of the line that standard error gets when a temporary file cannot be
// removed, given the file's path: the whole line. nullptr: nothing is said.
using Notice = std::string (*)(const std::string& path);

// The program writes one output, so one temporary file at a time: the last one made is the one
// that a signal removes (RemoveTemporaryOnSignal).
class TemporaryFile {
 public:
  // Makes a new file in folder, beside target (a path that names a file there), with a name no
  // other file has, as creating the output itself would (mode 0666 less the umask, or what the
  // folder's default ACL gives). None when it cannot be made, err then the reason.
  static std::optional<TemporaryFile> Create(Descriptor folder, const std::string& target,
                                             Notice notice, int& err);
  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  // Removes the file, when it is still there; should that fail, says the notice at once, since
  // nobody else will.
  ~TemporaryFile();

  // The file, open for writing, until CloseFile.
  int fd() const { return file_.fd(); }
  // Gives the file the group and the permission bits of old; false when it cannot take them.
  bool TakeGroupAndMode(const struct stat& old);
  // Closes the file once it is written: 0, or -1 with errno set when the close may have lost
  // what was written.
  int CloseFile() { return file_.Close(); }
  // Renames the file over leaf, in its folder: 0 once it has taken leaf's place, else the reason.
  int RenameOver(const std::string& leaf);
  // Removes the file. The failure to, naming it, with the reason; nothing when it is gone.
  std::optional<Failure> Remove();

 private:
  TemporaryFile(Descriptor folder, Descriptor file, std::string leaf, std::string shown,
                std::string notice);

  Descriptor folder_;
  Descriptor file_;
  std::string leaf_;    // its name in the folder; empty once it is gone or renamed
  std::string shown_;   // its path as the messages write it: beside the output's name
  std::string notice_;  // what is said when it cannot be removed
};

// Removes the temporary file that is being written, if any, and says the notice on standard error
// when that fails; safe to call from a signal handler, for a signal that ends the program.
void RemoveTemporaryOnSignal();

}  // namespace seqfile
