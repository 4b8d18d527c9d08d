// A new file beside the output, made to take its place by a rename. As a rule it has no name
// until then (O_TMPFILE): it is given one only once it is written, with signals held off, right
// before the rename, so that nothing that ends the program can leave it behind and no signal
// handler is needed for it. Where the file system makes no file without a name, it is named at
// once, and removed unless it took the output's place, also when a signal ends the program.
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

// The folder a file is reached through: a descriptor of its own, or none for the current one.
int At(const Descriptor& folder);

// How many temporary files named at once a signal removes (RemoveTemporaryOnSignal): a run writes
// one output, or an import its drawing and layer together. Past that, the last one made is the one
// removed.
inline constexpr int kTemporarySlots = 2;

class TemporaryFile {
 public:
  // When the file gets its name.
  enum class Naming {
    kAtTheEnd,  // just before the rename, where the file system can make a file without a name
    kAtOnce,    // when it is made, with the signals' cleanup set up to remove it
  };

  // Makes a new file in folder (At), beside target (a path that names a file there), as creating
  // the output itself would (mode 0666 less the umask, or what the folder's default ACL gives);
  // one named at once has a name no other file has. None when it cannot be made, err then the
  // reason.
  static std::optional<TemporaryFile> Create(Descriptor folder, const std::string& target,
                                             Notice notice, int& err,
                                             Naming naming = Naming::kAtTheEnd);
  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  // Removes the file, when it is still there; should that fail, says the notice at once, since
  // nobody else will.
  ~TemporaryFile();

  // The file, open for writing, until it takes the output's place.
  int fd() const { return file_.fd(); }
  // Gives the file all that the old output old (open as oldFd, its state st) is besides its text:
  // the group, the permission bits and the extended attributes, ACLs among them. False when it
  // cannot take one of them, or when it is not the old one's owner's (who alone can give it away).
  bool TakeIdentity(int oldFd, const struct stat& st);
  // Puts the written file in leaf's place in its folder, replacing what is there: named first
  // when it has no name yet, closed, then renamed over leaf. The caller holds signals off
  // meanwhile. 0 once it has taken leaf's place; else the reason, and Remove takes away what is
  // left of it (the close's failure may have lost what was written).
  int TakePlaceOf(const std::string& leaf);
  // Removes the file. The failure to, naming it, with the reason; nothing when it is gone.
  std::optional<Failure> Remove();

 private:
  TemporaryFile(Descriptor folder, Descriptor file, std::string target, Notice notice);
  // Gives a file made without a name one of its own: 0, else the reason.
  int GiveName();

  Descriptor folder_;
  Descriptor file_;
  std::string target_;  // the path beside which it lies, as the messages write it
  Notice notice_;
  std::string leaf_;   // its name in the folder; empty while it has none, and once it is gone
  std::string shown_;  // its path as the messages write it: beside the output's name
  std::string said_;   // what is said when it cannot be removed
  int slot_ = -1;      // the signal's slot that names it, while it is named at once
};

// Removes the temporary files named at once that are being written, if any, and says the notice
// on standard error for each that cannot be; safe to call from a signal handler, for a signal that
// ends the program.
void RemoveTemporaryOnSignal();

}  // namespace seqfile
